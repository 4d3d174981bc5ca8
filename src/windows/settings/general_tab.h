#pragma once

#include "windows/settings/settings_services.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace quorvel {

// The "General" tab: the app-wide switches, the Dock buttons and the app's own updates.
class GeneralTab final : public QWidget {
    Q_OBJECT

public:
    GeneralTab(const SettingsServices& services, QWidget* parent = nullptr);

    // Shows the switches as the settings hold them and asks again whether a Dock backup exists.
    void refresh();

private:
    const SettingsServices& m_services;
    QCheckBox* m_launchAtLogin = nullptr;
    QLabel* m_loginItemProblem = nullptr;
    QCheckBox* m_showInDock = nullptr;
    QCheckBox* m_quitProfiles = nullptr;
    QCheckBox* m_shortcuts = nullptr;
    QCheckBox* m_profileIcons = nullptr;
    QPushButton* m_restoreDock = nullptr;
};

} // namespace quorvel
