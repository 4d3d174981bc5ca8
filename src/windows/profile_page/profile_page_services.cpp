/*
 * Binds the profile page's outside work to real implementations: background runs, folder sizes,
 * usage scans, isolation checks, shell wrappers, Dock queries and desktop actions. The entries are
 * lambdas without captures that forward to free functions or shared objects, except the Dock file
 * path, which is worked out once when the table is built.
 */
#include "windows/profile_page/profile_page_services.h"

#include "platform/background.h"
#include "platform/desktop_services.h"
#include "platform/file_ops.h"
#include "platform/preferences_domain.h"
#include "profiles/data/folder_sizes.h"
#include "runtime/app_copy/launcher_app.h"
#include "runtime/dock/dock_list.h"
#include "runtime/dock/profile_dock_entries.h"
#include "runtime/engine/engine.h"
#include "runtime/shell/shell_wrappers.h"
#include "runtime/shell/terminal_launcher.h"

namespace quorvel {

// Initialisers must follow the order in which the struct declares its fields. Inside the lambdas,
// calls such as quorvel::folderSize need the qualifier, because the plain name would find the
// struct's own field first.
ProfilePageServices ProfilePageServices::system() {
    return {
        .inBackground =
            [](QObject* context, std::function<void()> work, std::function<void()> then) {
                // Folder sizes and token usage are reads: the app's end need not wait for them.
                runInPoolThenAlways(abandonablePool(), context, std::move(work), std::move(then));
            },
        .folderSize = [](const QString& folder) { return quorvel::folderSize(folder); },
        .scanUsage = [](const QString& codeDir) { return TokenUsage::scan(codeDir); },
        .checkIsolation = [](const Profile& profile) { return IsolationCheck::run(profile); },
        .syncShellWrappers = [](const QList<Profile>& profiles) { quorvel::syncShellWrappers(profiles); },
        .openInTerminal = [](const Profile& profile) { Engine::shared().openInTerminal(profile); },
        .revealFolder = [](const QString& folder) { quorvel::revealFolder(folder, DesktopServices::shared()); },
        .copyText = [](const QString& text) { DesktopServices::shared().copyText(text); },
        .dockEntries = [](const Profile& profile) { return quorvel::dockEntries(profile); },
        .hasLauncher = [](const Profile& profile) { return quorvel::hasLauncher(profile); },
        .dockFile = PreferencesDomain(QString::fromLatin1(dockDomainName)).path(),
    };
}

// Creation comes first, because a path that does not exist gives the file manager nothing to show.
void revealFolder(const QString& folder, DesktopServices& desktop) {
    files::tryCreateFolders(folder);
    desktop.openPath(folder);
}

} // namespace quorvel
