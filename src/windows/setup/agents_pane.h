#pragma once

#include "profiles/profile.h"
#include "setup/agents/setup_kind.h"
#include "windows/setup/setup_services.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace quorvel {

class AgentsEditor;
class ExactTextEdit;
namespace setupui {
class DirtyDot;
class ElidedLabel;
class StatusLine;
} // namespace setupui

// The agents or the commands of one profile: the searchable list of files with New, Import… and Pull from…, and the
// editor of the selected file with its warnings, Share menu, Trash, Revert and Save.
class AgentsPane final : public QWidget {
    Q_OBJECT

public:
    AgentsPane(const Profile& profile, SetupKind kind, const SetupServices& services, QWidget* parent = nullptr);
    ~AgentsPane() override;

    AgentsEditor& editor() { return *m_editor; }
    void setProfile(const Profile& profile);

    // The toolbar's and the Share menu's actions, as the buttons run them.
    void createNew();
    void importFiles();
    void exportFile();
    void askToTrash();

private:
    QWidget* buildListColumn();
    QWidget* buildDetail();
    void fillList();
    void refresh();
    // Scrolls the selected row into view: after the list was filled again, and when another file was selected.
    void revealSelection();
    void loadText();
    void fillPullMenu();
    void fillShareMenu();
    void rowPicked();

    SetupServices m_services;
    AgentsEditor* m_editor;
    QLineEdit* m_search;
    QLabel* m_count;
    QToolButton* m_pull;
    QListWidget* m_list;
    QWidget* m_empty;
    QStackedWidget* m_detailStack;
    QWidget* m_noSelection;
    QWidget* m_editorPage;
    setupui::ElidedLabel* m_fileName;
    setupui::DirtyDot* m_dot;
    setupui::ElidedLabel* m_path;
    QToolButton* m_share;
    QPushButton* m_revert;
    QPushButton* m_save;
    QWidget* m_warnings;
    ExactTextEdit* m_text;
    setupui::StatusLine* m_status;
    // The selection last scrolled into view.
    std::optional<QString> m_revealed;
};

} // namespace quorvel
