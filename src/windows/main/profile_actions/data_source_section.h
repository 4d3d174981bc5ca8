#pragma once

#include <QUuid>
#include <QWidget>

class QLabel;
class QMenu;
class QToolButton;

namespace quorvel {

class DataSourceActions;
class ProfileStore;

// The profile page's "Data source" rows: where the data was copied from, the menu that replaces it with a fresh copy
// of existing Claude data, and what that does.
class DataSourceSection final : public QWidget {
    Q_OBJECT

public:
    DataSourceSection(DataSourceActions& actions, ProfileStore& store, QWidget* parent = nullptr);

    // Shows the profile as the store has it now; the menu is off while the profile runs.
    void showProfile(const QUuid& id, bool running);

private:
    void fillMenu();

    DataSourceActions& m_actions;
    ProfileStore& m_store;
    QUuid m_id;
    QWidget* m_copiedFromRow;
    QLabel* m_copiedFrom;
    QToolButton* m_replace;
    QMenu* m_menu;
};

} // namespace quorvel
