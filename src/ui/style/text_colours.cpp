#include "ui/style/text_colours.h"

#include "ui/style/prominent_button.h"

#include <algorithm>

namespace quorvel::text_colours {

QColor warningOrange() {
    return QColor(0xf0, 0x8a, 0x00);
}

QColor readableOn(const QColor& tint, const QColor& background) {
    constexpr qreal readable = 4.5;
    const float step = background.lightnessF() > 0.5f ? -0.01f : 0.01f;
    // A faded tint, such as secondary text, is judged as it comes out over the background.
    const float alpha = tint.alphaF();
    const auto over = [alpha](float top, float under) { return top * alpha + under * (1 - alpha); };
    QColor text = QColor::fromRgbF(over(tint.redF(), background.redF()), over(tint.greenF(), background.greenF()),
                                   over(tint.blueF(), background.blueF()))
                      .toHsl();
    // Judged as it is drawn, eight bits a channel: rounding must not take it back under the floor.
    const auto drawn = [&text] { return QColor(text.toRgb().rgb()); };
    // A grey has no hue (-1), which setHslF does not take back; any hue does for it, as its saturation is nil.
    const float hue = std::max(0.0f, text.hslHueF());
    while (contrastRatio(drawn(), background) < readable && text.lightnessF() > 0 && text.lightnessF() < 1)
        text.setHslF(hue, text.hslSaturationF(), std::clamp(text.lightnessF() + step, 0.0f, 1.0f));
    return drawn();
}

QColor errorRed() {
    return QColor(215, 58, 73);
}

QColor readableText(const QColor& tint, const QPalette& palette) {
    // Besides the window's colour, the base colour of fields and lists and the colour of buttons, a style lays
    // panels a shade darker (in a dark palette, lighter) over the window, such as the frame of a group box, and
    // shades a button's face the same way: the text must read there too. Each step goes on from the last in the
    // same direction, so the text ends readable on all of them.
    const auto shaded = [](const QColor& colour) {
        return colour.lightnessF() > 0.5f ? colour.darker(106) : colour.lighter(106);
    };
    const QColor window = palette.color(QPalette::Window);
    const QColor button = palette.color(QPalette::Button);
    QColor text = tint;
    for (const QColor& background : {window, shaded(window), palette.color(QPalette::Base), button, shaded(button)})
        text = readableOn(text, background);
    return text;
}

QColor errorText(const QPalette& palette) {
    return readableText(errorRed(), palette);
}

QColor warningText(const QPalette& palette) {
    return readableText(warningOrange(), palette);
}

} // namespace quorvel::text_colours
