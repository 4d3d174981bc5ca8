#include "ui/style/text_colours.h"

#include "ui/cards/floating_card.h"
#include "ui/style/prominent_button.h"
#include "ui/style/window_style.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// A dark palette, as a dark theme gives one.
QPalette darkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::Button, QColor(0x3c, 0x3c, 0x3c));
    palette.setColor(QPalette::WindowText, Qt::white);
    return palette;
}

// Coloured text reads at 4.5:1, the floor for small text, on everything a widget of the palette draws it on: the
// window, the panels over it, fields and lists, and buttons, in a light palette and a dark one.
TEST(TextColours, ColouredTextReadsOnEveryBackgroundOfThePalette) {
    const struct {
        const char* what;
        QColor tint;
    } tints[] = {
        {"the error red", text_colours::errorRed()},
        {"the warning orange", text_colours::warningOrange()},
        {"a destructive button's red", QColor(200, 40, 40)},
        {"a yellow", QColor(230, 200, 0)},
        {"a grey", QColor(140, 140, 140)},
    };
    for (const QPalette& palette : {QApplication::style()->standardPalette(), darkPalette()}) {
        const auto shaded = [](const QColor& colour) {
            return colour.lightnessF() > 0.5f ? colour.darker(106) : colour.lighter(106);
        };
        const QColor window = palette.color(QPalette::Window);
        const QColor button = palette.color(QPalette::Button);
        for (const auto& given : tints) {
            const QColor text = text_colours::readableText(given.tint, palette);
            for (const QColor& background :
                 {window, shaded(window), palette.color(QPalette::Base), button, shaded(button)}) {
                SCOPED_TRACE(::testing::Message() << given.what << " on " << background.name().toStdString());
                EXPECT_GE(contrastRatio(text, background), 4.5);
            }
            // It keeps its hue, and a grey stays grey.
            EXPECT_NEAR(text.hslHueF(), given.tint.hslHueF(), 0.02) << given.what;
            EXPECT_EQ(text.hslSaturation() == 0, given.tint.hslSaturation() == 0) << given.what;
        }
    }
    EXPECT_EQ(text_colours::errorText(QApplication::style()->standardPalette()),
              text_colours::readableText(text_colours::errorRed(), QApplication::style()->standardPalette()));
}

// A card's tint darkens the panel under its texts: the secondary grey that reads on the window is made readable
// there, and the primary text is left as it is.
TEST(TextColours, TheTextsOfACardReadOnItsTintedPanel) {
    for (const QColor& tint : {QColor::fromRgbF(0.86f, 0.5f, 0.08f), QColor::fromRgbF(0.16f, 0.62f, 0.36f)}) {
        SCOPED_TRACE(tint.name().toStdString());
        FloatingCard card(tint);
        QLabel* primary = window_style::makeLabel(u"Title"_s, card.font(), window_style::Tone::primary, &card);
        QLabel* secondary = window_style::makeLabel(u"Body"_s, card.font(), window_style::Tone::secondary, &card);
        card.content()->addWidget(primary);
        card.content()->addWidget(secondary);
        const QColor primaryBefore = primary->palette().color(QPalette::WindowText);
        card.keepTextsReadable();
        const QColor text = secondary->palette().color(QPalette::WindowText);
        EXPECT_GE(contrastRatio(text, card.surface()), 4.5);
        // Still a secondary grey, no darker than it must be: not the primary text's colour.
        EXPECT_LT(contrastRatio(text, card.surface()), 6.0) << text.name().toStdString();
        EXPECT_EQ(primary->palette().color(QPalette::WindowText), primaryBefore);
    }
}

} // namespace
} // namespace quorvel
