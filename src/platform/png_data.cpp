/*
 * Paints an image onto a transparent square bitmap and encodes that as PNG in memory.
 */
#include "platform/png_data.h"

#include <QBuffer>
#include <QPainter>

namespace quorvel {

std::optional<QByteArray> pngData(const QImage& image, int pixels) {
    if (pixels <= 0)
        return std::nullopt;
    QImage bitmap(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return std::nullopt;
    bitmap.fill(Qt::transparent);
    // A null image leaves the bitmap transparent and still gives a PNG.
    if (!image.isNull()) {
        QPainter painter(&bitmap);
        // The proportions are not kept: an image of 200 x 100 is stretched to fill the square.
        painter.drawImage(QRectF(0, 0, pixels, pixels),
                          image.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly) || !bitmap.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG"))
        return std::nullopt;
    return data;
}

} // namespace quorvel
