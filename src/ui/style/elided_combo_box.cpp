/*
 * Paints the combo box in two steps, the frame and then the label, and shortens the text in
 * between. Only the style option's copy of the text changes, so the entry itself stays whole.
 */
#include "ui/style/elided_combo_box.h"

#include "platform/one_line.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace quorvel {

ElidedComboBox::ElidedComboBox(QWidget* parent) : QComboBox(parent) {
    // Its width is the layout's to give, not its longest entry's.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
}

void ElidedComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // An icon and a gap of 4 come off the room: a field 120 wide with a 16 wide icon leaves 100.
    const int room = field.width() - (option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4);
    option.currentText = fontMetrics().elidedText(oneLine(option.currentText), Qt::ElideRight, room);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace quorvel
