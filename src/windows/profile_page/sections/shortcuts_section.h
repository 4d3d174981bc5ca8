/*
 * Declares the section widget and the record that ties each copy menu to the model method it runs.
 */
#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QMenu;
class QPushButton;

namespace quorvel {

class ElidedLabel;
class ProfilePageModel;
struct Profile;

// "Shortcuts": the shell command with Copy, the Dock and launcher buttons, the copy-from menus and duplicating.
class ShortcutsSection final : public QWidget {
    Q_OBJECT

public:
    ShortcutsSection(ProfilePageModel& model, QWidget* parent);
    void refresh();

private:
    struct CopyMenu {
        QPushButton* button;
        QMenu* menu;
        // Called with the profile picked in the menu, which is the source to copy from.
        void (ProfilePageModel::*action)(const Profile&);
        bool onlyWhileStopped;
    };
    void addCopyMenu(const QString& title, const QString& name, void (ProfilePageModel::*action)(const Profile&),
                     bool onlyWhileStopped);
    void fillMenu(const CopyMenu& copyMenu);

    ProfilePageModel& m_model;
    ElidedLabel* m_command;
    QPushButton* m_dock;
    // Set by refresh() when the model reports Dock entries; a click on m_dock then removes instead
    // of adding.
    bool m_dockRemoves = false;
    QPushButton* m_launcher;
    QList<CopyMenu> m_menus;
    QPushButton* m_duplicate;
};

} // namespace quorvel
