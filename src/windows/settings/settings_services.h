#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace quorvel {

class AppSettings;
class Clock;
class CloudSync;
class UpdateManager;

// What the settings window reads and drives. The shared objects are bound to; the functions reach the engine, the
// Dock, the installed Claude and the desktop, and are read again at every redraw.
struct SettingsServices {
    AppSettings& settings;
    CloudSync& cloud;
    UpdateManager& updates;
    Clock& clock;
    // Sets the switch, then claims the "claude" links or hands them back.
    std::function<void(bool on)> setRouteSignInLinks;
    std::function<bool()> hasDockBackup;
    std::function<void()> restoreLatestDockBackup;
    std::function<void()> restartDock;
    // The installed Claude's short version, and its version as shown; none without a Claude.
    std::function<std::optional<QString>()> installedVersion;
    std::function<std::optional<QString>()> installedDisplay;
    // Opens a web page in the user's browser.
    std::function<void(const QUrl& url)> openURL;
    // The folder of the shell commands and the home folder, for the shell line.
    QString binFolder;
    QString homeFolder;
};

} // namespace quorvel
