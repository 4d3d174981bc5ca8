#include "ui/style/menu_bar_style.h"

#include "ui/style/prominent_button.h"

#include <algorithm>

namespace quorvel::menu_bar_style {

QColor runningText(const QPalette& palette) {
    constexpr qreal readable = 4.5;
    const QColor background = palette.color(QPalette::Window);
    // Away from the background's lightness in small steps, so the hue stays green.
    const float step = background.lightnessF() > 0.5f ? -0.01f : 0.01f;
    QColor text = runningGreen().toHsl();
    while (contrastRatio(text, background) < readable && text.lightnessF() > 0 && text.lightnessF() < 1)
        text.setHslF(text.hslHueF(), text.hslSaturationF(), std::clamp(text.lightnessF() + step, 0.0f, 1.0f));
    return text.toRgb();
}

} // namespace quorvel::menu_bar_style
