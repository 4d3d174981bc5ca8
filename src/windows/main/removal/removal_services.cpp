/*
 * Connects the removal's two interfaces to the real engine and system functions by plain
 * forwarding, with no state or error handling of its own.
 */
#include "windows/main/removal/removal_services.h"

#include "platform/trash.h"
#include "profiles/profile.h"
#include "runtime/app_copy/app_copy_upkeep.h"
#include "runtime/app_copy/launcher_app.h"
#include "runtime/dock/dock_pinning.h"
#include "runtime/engine/engine.h"
#include "runtime/shell/shell_wrappers.h"

namespace quorvel {
namespace {

class SystemTeardown final : public ProfileTeardown {
public:
    // The quorvel:: prefix is needed: inside the class the bare name finds the method itself,
    // which would call itself without end.
    void unpinFromDock(const QStringList& appPaths) override { quorvel::unpinFromDock(appPaths); }
    void removeAppCopy(const Profile& profile) override { RuntimeManager::removeRuntime(profile); }
    void removeLauncher(const Profile& profile) override { quorvel::removeLauncher(profile); }
    void moveToTrash(const QString& path) override { files::moveToTrash(path); }
    void syncShellWrappers(const QList<Profile>& profiles) override { quorvel::syncShellWrappers(profiles); }
};

} // namespace

void EngineQuitter::quit(const Profile& profile) {
    m_engine.quit(profile);
}

void EngineQuitter::refresh() {
    m_engine.refresh();
}

ProfileTeardown& ProfileTeardown::system() {
    // Built on the first call and shared by every caller after that.
    static SystemTeardown teardown;
    return teardown;
}

} // namespace quorvel
