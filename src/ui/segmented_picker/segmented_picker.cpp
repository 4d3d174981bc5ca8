/*
 * Builds a row of checkable tool buttons in one exclusive button group, with each segment's index
 * as its button's id. The group is the only record of the choice: reading, setting and counting
 * all go through it. Clicks are passed on as currentChanged, while setCurrent stays silent because
 * checking a button in code does not raise idClicked.
 */
#include "ui/segmented_picker/segmented_picker.h"

#include "ui/badge/symbol_image.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace quorvel {

SegmentedPicker::SegmentedPicker(const QList<Segment>& segments, QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_group->setExclusive(true);
    for (int i = 0; i < segments.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(segments[i].title);
        button->setText(segments[i].title);
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setToolButtonStyle(segments[i].symbol.isEmpty() ? Qt::ToolButtonTextOnly
                                                                : Qt::ToolButtonTextBesideIcon);
        if (!segments[i].symbol.isEmpty())
            setSymbol(*button, segments[i].symbol, 14);
        m_group->addButton(button, i);
        layout->addWidget(button);
    }
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedPicker::currentChanged);
}

int SegmentedPicker::current() const {
    // Gives -1 while no button is checked, as is the case after construction.
    return m_group->checkedId();
}

void SegmentedPicker::setCurrent(int index) {
    if (QAbstractButton* button = m_group->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted while
    // all are cleared. Any index without a button ends up here, not just -1.
    m_group->setExclusive(false);
    for (QAbstractButton* button : m_group->buttons())
        button->setChecked(false);
    m_group->setExclusive(true);
}

int SegmentedPicker::count() const {
    return int(m_group->buttons().size());
}

QWidget* SegmentedPicker::segment(int index) const {
    return m_group->button(index);
}

} // namespace quorvel
