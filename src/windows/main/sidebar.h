#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QListView;
class QMenu;
class QToolButton;

namespace quorvel {

class RootModel;
class SidebarModel;

// The main window's sidebar: the "+" menu above the profile list, and the Settings link below it. Selecting a row
// selects its profile; a row's context menu offers the actions of the window's model.
class Sidebar final : public QWidget {
    Q_OBJECT

public:
    // Adds entries to the "+" menu after "New Profile…", each time the menu opens.
    using MenuEntries = std::function<void(QMenu& menu)>;

    Sidebar(RootModel& root, SidebarModel& rows, std::function<void()> openSettings, QWidget* parent = nullptr);

    void setMoreAddEntries(MenuEntries entries) { m_moreAddEntries = std::move(entries); }

    QListView* list() const { return m_list; }
    QToolButton* addButton() const { return m_addButton; }
    // The "+" menu as it is about to show.
    void fillAddMenu(QMenu& menu);
    // The context menu of a row, as a right click shows it.
    std::unique_ptr<QMenu> rowMenu(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSelection();
    void takeSelection();
    void showRowMenu(const QPoint& position);

    RootModel& m_root;
    SidebarModel& m_rows;
    QListView* m_list;
    QToolButton* m_addButton;
    MenuEntries m_moreAddEntries;
    bool m_showingSelection = false;
};

} // namespace quorvel
