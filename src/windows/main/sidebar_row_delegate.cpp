#include "windows/main/sidebar_row_delegate.h"

#include "ui/badge/profile_badge.h"
#include "ui/style/elided_label.h"
#include "ui/style/text_colours.h"
#include "ui/style/window_style.h"
#include "windows/main/sidebar_model.h"

#include <QApplication>
#include <QPainter>

namespace quorvel {
namespace {

constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 6;
constexpr int spacing = 10;

} // namespace

SidebarRowDelegate::SidebarRowDelegate(SidebarModel& rows, QObject* parent)
    : QStyledItemDelegate(parent), m_rows(rows) {}

void SidebarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    // The selection a style draws is often too light for its text to read on, and may be shaded: the row draws it
    // itself, in one colour, darkened (or, on a dark palette, lightened) until the name reads at 4.5:1; the status is
    // made readable on what lies under it.
    const QColor highlight =
        text_colours::readableOn(palette.color(QPalette::Highlight), palette.color(QPalette::HighlightedText));
    if (selected) {
        painter->fillRect(option.rect, highlight);
    } else {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        background.icon = QIcon();
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
    }

    const QColor text = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QColor faded = text;
    faded.setAlphaF(selected ? 0.8f : 0.55f);
    faded = text_colours::readableOn(faded, selected ? highlight : palette.color(QPalette::Base));

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const BadgeLook look = m_rows.badgeAt(index.row());
    const QRect row = option.rect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const QPointF badgeOrigin(row.left(), row.center().y() - look.size / 2.0 + 0.5);
    paintProfileBadge(*painter, badgeOrigin, look, palette);

    const int textLeft = row.left() + int(look.size) + spacing;
    const QRect textRect(textLeft, row.top(), row.right() - textLeft, row.height());
    const QFont nameFont = window_style::medium(option.font);
    const QFont statusFont = window_style::caption(option.font);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics statusMetrics(statusFont);
    const int block = nameMetrics.height() + 1 + statusMetrics.height();
    const int top = textRect.top() + (textRect.height() - block) / 2;

    // Each of the two is one line, as the row has room for: a line break in a name shows as a space.
    const QString name = oneLine(index.data(Qt::DisplayRole).toString());
    const QString status = oneLine(index.data(SidebarModel::StatusRole).toString());
    painter->setFont(nameFont);
    painter->setPen(text);
    painter->drawText(QRect(textLeft, top, textRect.width(), nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(name, Qt::ElideRight, textRect.width()));
    painter->setFont(statusFont);
    painter->setPen(faded);
    painter->drawText(QRect(textLeft, top + nameMetrics.height() + 1, textRect.width(), statusMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      statusMetrics.elidedText(status, Qt::ElideRight, textRect.width()));
    painter->restore();
}

QSize SidebarRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const int text = QFontMetrics(window_style::medium(option.font)).height() + 1 +
                     QFontMetrics(window_style::caption(option.font)).height();
    const int content = std::max(int(SidebarModel::badgeSize + 2 * runningDotOverhang()), text);
    return {200, content + 2 * verticalPadding};
}

} // namespace quorvel
