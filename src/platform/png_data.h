#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace quorvel {

// The image scaled to a square of pixels x pixels, as PNG data (8 bits per sample, RGBA); none when the bitmap or
// the PNG cannot be made.
std::optional<QByteArray> pngData(const QImage& image, int pixels);

} // namespace quorvel
