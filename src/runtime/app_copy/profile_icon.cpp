#include "runtime/app_copy/profile_icon.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/icns.h"
#include "platform/png_data.h"
#include "platform/symbol_glyphs.h"
#include "platform/tools.h"
#include "profiles/app_paths.h"
#include "profiles/profile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvel {
namespace {

constexpr int iconSide = 1024;
constexpr qreal glyphCanvasHeight = 14;

// A rectangle given with its origin at the lower left of a canvas, y upwards, in the painter's top-down space.
QRectF fromBottomLeft(qreal x, qreal y, qreal width, qreal height, qreal canvasHeight = iconSide) {
    return QRectF(x, canvasHeight - y - height, width, height);
}

QPainterPath roundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath rectPath(const QRectF& rect) {
    QPainterPath path;
    path.addRect(rect);
    return path;
}

QColor blend(const QColor& color, const QColor& other, qreal fraction) {
    const auto mix = [fraction](float a, float b) { return float(a + (b - a) * fraction); };
    return QColor::fromRgbF(mix(color.redF(), other.redF()), mix(color.greenF(), other.greenF()),
                            mix(color.blueF(), other.blueF()), mix(color.alphaF(), other.alphaF()));
}

// One pass of a running-average blur over rows (or columns) of an 8-bit alpha image; three passes approximate a
// Gaussian.
void boxBlur(QImage& alpha, int radius, bool horizontal) {
    const int lines = horizontal ? alpha.height() : alpha.width();
    const int length = horizontal ? alpha.width() : alpha.height();
    const int window = 2 * radius + 1;
    std::vector<int> source(length);
    for (int line = 0; line < lines; ++line) {
        const auto at = [&](int i) -> uchar& { return horizontal ? alpha.scanLine(line)[i] : alpha.scanLine(i)[line]; };
        for (int i = 0; i < length; ++i)
            source[i] = at(i);
        int sum = 0;
        for (int i = 0; i <= std::min(radius, length - 1); ++i)
            sum += source[i];
        for (int i = 0; i < length; ++i) {
            at(i) = uchar(sum / window);
            if (i + radius + 1 < length)
                sum += source[i + radius + 1];
            if (i - radius >= 0)
                sum -= source[i - radius];
        }
    }
}

// Fills the path with the colour after drawing its shadow: black at alpha 0.28, 16 points lower, blurred with a
// radius of 26 (a Gaussian of half that deviation, as shadows of that blur radius look elsewhere).
void fillCastingShadow(QPainter& painter, const QPainterPath& path, const QColor& color) {
    constexpr qreal blurRadius = 26;
    constexpr qreal offsetDown = 16;
    const QRect bounds =
        path.boundingRect().adjusted(-2 * blurRadius, -2 * blurRadius, 2 * blurRadius, 2 * blurRadius).toAlignedRect();
    QImage shadow(bounds.size(), QImage::Format_Alpha8);
    shadow.fill(Qt::transparent);
    {
        QPainter layer(&shadow);
        layer.setRenderHint(QPainter::Antialiasing);
        layer.translate(-bounds.topLeft());
        layer.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.28f));
    }
    // Three box passes of this radius give the deviation blurRadius / 2.
    const int boxRadius = int(std::lround((std::sqrt(4.0 * std::pow(blurRadius / 2, 2) + 1) - 1) / 2));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(shadow, boxRadius, true);
        boxBlur(shadow, boxRadius, false);
    }
    painter.drawImage(QPointF(bounds.left(), bounds.top() + offsetDown), shadow);
    painter.fillPath(path, color);
}

} // namespace

QImage profileIconImage(const Profile& profile) {
    QImage canvas(iconSide, iconSide, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        QImage custom;
        if (const std::optional<QString> location = profile.customIconURL())
            custom = QImageReader(*location).read();
        if (!custom.isNull())
            drawClippedCustomImage(painter, custom);
        else
            drawBadge(painter, nsColor(profile.color), profile);
    }
    if (const std::optional<QByteArray> png = pngData(canvas, iconSide)) {
        const QImage decoded = QImage::fromData(*png, "PNG");
        if (!decoded.isNull())
            return decoded;
    }
    return canvas;
}

void drawClippedCustomImage(QPainter& painter, const QImage& image) {
    const QRectF frame = fromBottomLeft(100, 100, 824, 824);
    // A brush fill of the rounded square keeps its edge anti-aliased, which a clip path would not.
    QBrush brush(image.scaled(frame.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    brush.setTransform(QTransform::fromTranslate(frame.left(), frame.top()));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedRect(frame, 185), brush);
    painter.restore();
}

void drawBadge(QPainter& painter, const QColor& color, const Profile& profile) {
    drawBadgeShape(painter, color, profile.symbol, profileInitial(profile.name));
}

void drawBadgeShape(QPainter& painter, const QColor& color, const QString& symbol, const QString& initial) {
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    // Light at the upper left, dark at the lower right, corner to corner.
    const QRectF background = fromBottomLeft(100, 100, 824, 824);
    QLinearGradient gradient(background.topLeft(), background.bottomRight());
    gradient.setColorAt(0, blend(color, Qt::white, 0.28));
    gradient.setColorAt(1, blend(color, Qt::black, 0.22));
    painter.fillPath(roundedRect(background, 185), gradient);

    fillCastingShadow(painter, roundedRect(fromBottomLeft(342, 430, 340, 300), 46), Qt::white);
    fillCastingShadow(painter, rectPath(fromBottomLeft(342, 390, 340, 140)), Qt::white);
    fillCastingShadow(painter, roundedRect(fromBottomLeft(222, 330, 580, 88), 44), Qt::white);

    painter.fillPath(roundedRect(fromBottomLeft(372, 504, 34, 196), 17), QColor::fromRgbF(0, 0, 0, 0.05f));
    painter.fillRect(fromBottomLeft(342, 418, 340, 64), color);

    // The mark is centred on (512, 606) from the lower left.
    const QPointF centre(512, iconSide - 606);
    if (const std::optional<QPainterPath> outline = symbols::symbolOutline(symbol, 150)) {
        const QRectF box = outline->boundingRect();
        painter.fillPath(outline->translated(centre - box.center()), color);
    } else {
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setPixelSize(190);
        font.setWeight(QFont::Bold);
        const QFontMetricsF metrics(font);
        const qreal width = metrics.horizontalAdvance(initial);
        const qreal height = metrics.height();
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QPointF(centre.x() - width / 2, centre.y() - height / 2 + metrics.ascent()), initial);
    }
    painter.restore();
}

void drawMenuBarGlyph(QPainter& painter) {
    // The badge's emblem moved by (-222, -324) and scaled by 1/29, so that its base bar spans the 20-point width.
    constexpr qreal unit = 1.0 / 29;
    const auto rect = [](qreal x, qreal y, qreal width, qreal height) {
        return fromBottomLeft(x * unit, y * unit, width * unit, height * unit, glyphCanvasHeight);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedRect(rect(120, 106, 340, 300), 46 * unit), Qt::black);
    painter.fillRect(rect(120, 66, 340, 140), Qt::black);
    painter.fillPath(roundedRect(rect(0, 6, 580, 88), 44 * unit), Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(rect(120, 118, 340, 40), Qt::black);
    painter.restore();
}

void writeICNS(const QImage& image, const QString& destination) {
    const QString folder = QDir::tempPath() + QStringLiteral("/qv-") +
                           QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".iconset");
    files::createFolders(folder);
    // Once the folder exists it goes again, however this call ends.
    struct FolderRemoval {
        const QString& path;
        ~FolderRemoval() { files::tryRemoveItem(path); }
    } removal{folder};

    for (const icns::IconsetEntry& entry : icns::iconsetEntries()) {
        const std::optional<QByteArray> png = pngData(image, entry.pixels);
        if (png)
            files::writeInPlace(folder + u'/' + entry.fileName, *png);
    }
    const QString iconutil = tools::path(tools::Tool::iconutil);
    if (!QFileInfo(iconutil).isExecutable())
        throw FileError(iconutil, QStringLiteral("the icon-set compiler cannot be run"));
    if (tools::run(iconutil,
                   {QStringLiteral("-c"), QStringLiteral("icns"), QStringLiteral("-o"), destination, folder}) != 0)
        throw Error(1, QStringLiteral("iconutil failed"));
}

bool importCustomImage(const QString& source, const QUuid& id) {
    // Read through the regular-file check first: a pipe or device picked in the file dialog must not stall the app.
    std::optional<QByteArray> bytes = files::readAll(source, files::readLimit::image);
    if (!bytes)
        return false;
    QBuffer buffer(&*bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return false;
    const int side = std::min(picture.width(), picture.height());
    const QImage square = picture.copy((picture.width() - side) / 2, (picture.height() - side) / 2, side, side);
    const std::optional<QByteArray> png = pngData(square, iconSide);
    if (!png)
        return false;
    try {
        files::createFolders(paths::iconsURL());
    } catch (const Error&) {
        // Writing the file below reports the real trouble.
    }
    try {
        // A write that fails half way (a full disk) must leave the earlier image whole.
        files::writeAtomically(paths::iconsURL() + u'/' + paths::idText(id) + QStringLiteral(".png"), *png);
    } catch (const Error&) {
        return false;
    }
    return true;
}

} // namespace quorvel
