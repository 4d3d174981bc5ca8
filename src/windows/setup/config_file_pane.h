#pragma once

#include "profiles/profile.h"
#include "setup/config/config_file.h"
#include "windows/setup/setup_services.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace quorvel {

class ConfigFileEditor;
class ExactTextEdit;
namespace setupui {
class DirtyDot;
class StatusLine;
} // namespace setupui

// The editor of one whole config file of a profile ("CLAUDE.md" or "settings.json"): a plain text editor with the
// file's state, its JSON check, Save and Revert, and a Share menu that copies the text to another profile.
class ConfigFilePane final : public QWidget {
    Q_OBJECT

public:
    ConfigFilePane(const Profile& profile, const ConfigFile& file, const SetupServices& services,
                   QWidget* parent = nullptr);
    ~ConfigFilePane() override;

    ConfigFileEditor& editor() { return *m_editor; }

private:
    void refresh();
    void fillShareMenu();
    void askToCopy(const Profile& target);

    SetupServices m_services;
    ConfigFileEditor* m_editor;
    setupui::DirtyDot* m_dot;
    QLabel* m_notCreated;
    QToolButton* m_share;
    QPushButton* m_revert;
    QPushButton* m_save;
    QWidget* m_validation;
    ExactTextEdit* m_text;
    setupui::StatusLine* m_status;
};

} // namespace quorvel
