#pragma once

#include "windows/settings/settings_services.h"

#include <QTabWidget>

namespace quorvel {

class ClaudeTab;
class GeneralTab;
class ICloudTab;

// The settings window: the tabs "General", "Claude" and "iCloud" in a fixed 540 × 460 frame. It is drawn anew on
// every change of the settings and of sync; the owner calls refresh on every change of the engine, so that the
// installed Claude and the Dock backups are looked at again.
class SettingsView final : public QTabWidget {
    Q_OBJECT

public:
    explicit SettingsView(SettingsServices services, QWidget* parent = nullptr);

    void refresh();

private:
    SettingsServices m_services;
    GeneralTab* m_general = nullptr;
    ClaudeTab* m_claude = nullptr;
    ICloudTab* m_iCloud = nullptr;
};

} // namespace quorvel
