#pragma once

#include "profiles/profile.h"
#include "windows/setup/setup_services.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace quorvel {

class AddMCPSheet;
class MCPEditor;
class MCPEditorForm;
class SegmentedPicker;
namespace setupui {
class DirtyDot;
class ElidedLabel;
class StatusLine;
} // namespace setupui

// The MCP servers of one profile for Claude Code or Claude Desktop: the list of the chosen file with its presets,
// and the editor of one server with Save, Revert, remove and copy to other profiles.
class MCPPane final : public QWidget {
    Q_OBJECT

public:
    MCPPane(const Profile& profile, const SetupServices& services, QWidget* parent = nullptr);
    ~MCPPane() override;

    MCPEditor& editor() { return *m_editor; }
    // The profile's new value (after a rename, say); the pane keeps its state.
    void setProfile(const Profile& profile);
    // Shows the preset picker; it stays open until a pick or Cancel.
    AddMCPSheet* showAddSheet();

private:
    QWidget* buildListColumn();
    QWidget* buildDetail();
    void fillList();
    void refresh();
    void fillCopyMenu();
    void askToCopy(const QList<Profile>& to);
    void askToRemove();

    SetupServices m_services;
    MCPEditor* m_editor;
    SegmentedPicker* m_target;
    setupui::ElidedLabel* m_path;
    QLabel* m_count;
    QStackedWidget* m_listStack;
    QListWidget* m_list;
    QStackedWidget* m_detailStack;
    QWidget* m_editorPage;
    QWidget* m_pickPage;
    QWidget* m_startPage;
    QWidget* m_unreadablePage;
    QPushButton* m_add;
    setupui::ElidedLabel* m_key;
    setupui::DirtyDot* m_dot;
    QToolButton* m_copy;
    QPushButton* m_revert;
    QPushButton* m_save;
    QScrollArea* m_scroll;
    MCPEditorForm* m_form;
    // The server the form shows, so that only a change of server scrolls it back to the top.
    std::optional<QString> m_formKey;
    setupui::StatusLine* m_status;
    QPointer<AddMCPSheet> m_sheet;
};

} // namespace quorvel
