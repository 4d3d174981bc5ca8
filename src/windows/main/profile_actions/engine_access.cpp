/*
 * Connects the data actions to the engine: SharedEngineAccess passes each call straight on to the
 * Engine it refers to, while the search for a folder's user is done in the base class without one.
 */
#include "windows/main/profile_actions/engine_access.h"

#include "runtime/claude/code_folder_users.h"
#include "runtime/engine/engine.h"

namespace quorvel {

std::optional<QString> EngineAccess::codeFolderUser(const QString& codeDir) const {
    const std::optional<CodeFolderUser> user = findCodeFolderUser(codeDir);
    return user ? std::optional<QString>(describe(*user)) : std::nullopt;
}

SharedEngineAccess::SharedEngineAccess(Engine& engine, QObject* parent) : EngineAccess(parent), m_engine(engine) {}

bool SharedEngineAccess::isRunning(const Profile& profile) const {
    return m_engine.isRunning(profile);
}

bool SharedEngineAccess::isDesktopFolderInUse(const QString& desktopDir) const {
    return m_engine.isDesktopFolderInUse(desktopDir);
}

void SharedEngineAccess::post(const QString& notice) {
    m_engine.setNotice(notice);
}

SharedEngineAccess& SharedEngineAccess::shared() {
    // Held by a plain pointer, so no destructor runs for it at exit.
    static auto* instance = new SharedEngineAccess(Engine::shared());
    return *instance;
}

} // namespace quorvel
