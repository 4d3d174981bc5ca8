#include "review.h"

#include "app/shell/menu_bar_label.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// The columns, in points, that hold any ink.
QList<int> inkedColumns(const QImage& image) {
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 60) {
                columns.append(int(x / image.devicePixelRatio()));
                break;
            }
    return columns;
}

TEST(MenuBarLabel, GlyphAloneThenCountAndBolt) {
    const QColor tint(20, 20, 20);
    const QImage idle = menuBarLabelImage(0, false, tint, 2);
    const QImage busy = menuBarLabelImage(3, true, tint, 2);
    const QImage countOnly = menuBarLabelImage(3, false, tint, 2);
    testsupport::saveForReview(idle, QStringLiteral("menu-bar-label-idle.png"));
    testsupport::saveForReview(busy, QStringLiteral("menu-bar-label-three-running-awake.png"));

    // Drawn at the pixel ratio: the idle label is the 20-point glyph alone.
    EXPECT_EQ(idle.devicePixelRatio(), 2);
    EXPECT_EQ(idle.width(), 40);
    EXPECT_EQ(idle.deviceIndependentSize().height(), 18);
    EXPECT_GT(countOnly.width(), idle.width());
    EXPECT_GT(busy.width(), countOnly.width() + 2 * 14);

    // All ink is in the tint.
    for (const QImage& image : {idle, busy})
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) == 255) {
                    ASSERT_TRUE(testsupport::near(pixel, tint, 2)) << x << "," << y;
                }
            }

    // Glyph ink within its 20 points; the count starts after a 3-point gap; the bolt after another.
    const QList<int> idleInk = inkedColumns(idle);
    ASSERT_FALSE(idleInk.isEmpty());
    EXPECT_LE(idleInk.last(), 19);
    const QList<int> busyInk = inkedColumns(busy);
    EXPECT_FALSE(busyInk.contains(20));
    EXPECT_FALSE(busyInk.contains(21));
    EXPECT_TRUE(std::any_of(busyInk.begin(), busyInk.end(), [](int x) { return x >= 23 && x < 30; }));
    EXPECT_GE(busyInk.last(), int(busy.deviceIndependentSize().width()) - 6);
}

} // namespace
