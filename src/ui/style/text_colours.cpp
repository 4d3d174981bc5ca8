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
    QColor text = tint.toHsl();
    // Judged as it is drawn, eight bits a channel: rounding must not take it back under the floor.
    const auto drawn = [&text] { return QColor(text.toRgb().rgb()); };
    while (contrastRatio(drawn(), background) < readable && text.lightnessF() > 0 && text.lightnessF() < 1)
        text.setHslF(text.hslHueF(), text.hslSaturationF(), std::clamp(text.lightnessF() + step, 0.0f, 1.0f));
    return drawn();
}

QColor warningText(const QPalette& palette) {
    // Besides the window's colour and the base colour of fields and lists, a style lays panels a shade darker (in a
    // dark palette, lighter) over the window, such as the frame of a group box: the text must read there too. Each
    // step goes on from the last in the same direction, so the text ends readable on all three.
    const QColor window = palette.color(QPalette::Window);
    const QColor panel = window.lightnessF() > 0.5f ? window.darker(106) : window.lighter(106);
    QColor text = warningOrange();
    for (const QColor& background : {window, panel, palette.color(QPalette::Base)})
        text = readableOn(text, background);
    return text;
}

} // namespace quorvel::text_colours
