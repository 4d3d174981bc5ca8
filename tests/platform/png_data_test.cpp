/*
 * Checks that pngData turns a wide picture into a square RGBA PNG by reading the header bytes and
 * the centre pixel.
 */
#include "platform/png_data.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

TEST(PngData, RendersAnRgbaSquareOfTheGivenSize) {
    QImage wide(30, 10, QImage::Format_RGB32);
    wide.fill(Qt::red);
    const std::optional<QByteArray> png = pngData(wide, 20);
    ASSERT_TRUE(png);
    // The header says 20 x 20, 8 bits per sample, RGB and alpha.
    ASSERT_GT(png->size(), 26);
    EXPECT_EQ(qFromBigEndian<quint32>(png->constData() + 16), 20u);
    EXPECT_EQ(qFromBigEndian<quint32>(png->constData() + 20), 20u);
    EXPECT_EQ(png->at(24), 8);
    EXPECT_EQ(png->at(25), 6);
    EXPECT_EQ(QImage::fromData(*png, "PNG").pixel(10, 10), qRgba(255, 0, 0, 255));
    // A square without pixels cannot be encoded, so size zero gives nothing.
    EXPECT_FALSE(pngData(wide, 0));
}

} // namespace
