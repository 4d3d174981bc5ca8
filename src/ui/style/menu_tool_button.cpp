#include "ui/style/menu_tool_button.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace quorvel {

MenuToolButton::MenuToolButton(QWidget* parent) : QToolButton(parent) {
    setPopupMode(QToolButton::InstantPopup);
}

void MenuToolButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const bool arrow = option.features.testFlag(QStyleOptionToolButton::HasMenu) &&
                       !option.features.testFlag(QStyleOptionToolButton::MenuButtonPopup);
    // Everything but the arrow as the style draws it.
    option.features.setFlag(QStyleOptionToolButton::HasMenu, false);
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    if (!arrow)
        return;

    // The style's own place and size across, moved up so that its middle meets the middle of the capitals, whose
    // baseline lies where the style centres the title's line in the button.
    const int indicator = style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
    const int side = indicator - 6;
    const QFontMetrics metrics(font());
    const int lineTop = rect().center().y() - metrics.height() / 2;
    const int capsMiddle = lineTop + metrics.ascent() - metrics.capHeight() / 2;
    QStyleOptionToolButton indicatorOption = option;
    indicatorOption.rect = QStyle::visualRect(layoutDirection(), rect(),
                                              QRect(rect().right() + 5 - indicator, capsMiddle - side / 2, side, side));
    painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, indicatorOption);
}

} // namespace quorvel
