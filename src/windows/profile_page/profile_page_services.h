#pragma once

#include "profiles/profile.h"
#include "profiles/usage/token_usage.h"
#include "runtime/engine/isolation_check.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace quorvel {

// The work the profile page hands to the rest of the system, one function each so that a test can record calls
// or script results. `system()` gives the real ones.
struct ProfilePageServices {
    // Runs work off the main thread, then `then` on the context's thread; nothing once the context is gone.
    std::function<void(QObject* context, std::function<void()> work, std::function<void()> then)> inBackground;
    // Slow; run through inBackground.
    std::function<qint64(const QString& folder)> folderSize;
    std::function<TokenUsage::Totals(const QString& codeDir)> scanUsage;

    std::function<QList<IsolationCheck::Item>(const Profile&)> checkIsolation;
    std::function<void(const QList<Profile>&)> syncShellWrappers;
    std::function<void(const Profile&)> openInTerminal;
    // Creates the folder with its parents (a failure is ignored) and shows it in the file manager.
    std::function<void(const QString& folder)> revealFolder;
    std::function<void(const QString& text)> copyText;
    // The profile's app copy and launcher app, each only while it is a Dock tile. Slow: it may run a child process.
    std::function<QStringList(const Profile&)> dockEntries;
    std::function<bool(const Profile&)> hasLauncher;
    // The file that holds the Dock's list; the page reads the Dock again when it changes. None: no watch.
    QString dockFile;

    static ProfilePageServices system();
};

class DesktopServices;

// Creates the folder with its missing parents, then opens it in the file manager; a folder that cannot be created
// is handed over all the same, and the file manager says what it finds.
void revealFolder(const QString& folder, DesktopServices& desktop);

} // namespace quorvel
