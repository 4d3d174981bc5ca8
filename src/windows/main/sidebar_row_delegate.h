#pragma once

#include <QStyledItemDelegate>

namespace quorvel {

class SidebarModel;

// Draws a sidebar row: the profile's badge with its running dot, its name, and the status line below the name.
class SidebarRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit SidebarRowDelegate(SidebarModel& rows, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    SidebarModel& m_rows;
};

} // namespace quorvel
