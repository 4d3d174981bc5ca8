#include "ui/cards/floating_card.h"

#include "review.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The panel is the window's colour washed with the tint and outlined in it, inset from the edges, with a darker
// shadow below it and nothing drawn in the margins beside it.
TEST(FloatingCard, DrawsAWashedOutlinedPanelWithAShadowBelow) {
    const QColor tint = QColor::fromRgbF(0.86f, 0.5f, 0.08f);
    FloatingCard card(tint);
    card.content()->addWidget(new QLabel(QStringLiteral("A card with one line of text")));
    card.resize(420, 90);
    const QImage image = testsupport::grabForReview(card, QStringLiteral("floating-card.png"));
    const QColor window = card.palette().color(QPalette::Window);
    const int bottom = image.height() - 12; // the panel's lower edge, above its 12 points of margin

    EXPECT_TRUE(testsupport::near(image.pixel(16 + 8, bottom - 8), testsupport::blend(window, tint, 0.14), 3));
    EXPECT_TRUE(testsupport::near(image.pixel(image.width() / 2, 4),
                                  testsupport::blend(testsupport::blend(window, tint, 0.14), tint, 0.6), 40));
    EXPECT_TRUE(testsupport::near(image.pixel(3, 30), window, 2));
    const QColor shadow = image.pixelColor(image.width() / 2, bottom + 3);
    EXPECT_LT(shadow.lightness(), window.lightness() - 10);
}

} // namespace
} // namespace quorvel
