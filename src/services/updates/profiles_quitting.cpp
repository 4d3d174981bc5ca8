/*
 * Filters the store's profiles down to those the engine reports as running, keeping the store's
 * order, and gives an empty list when the setting is off.
 */
#include "services/updates/profiles_quitting.h"

#include "profiles/app_settings.h"
#include "profiles/profile_store.h"
#include "runtime/engine/engine.h"

namespace quorvel {

QStringList profilesQuittingWithApp(const AppSettings& settings, const ProfileStore& store, const Engine& engine) {
    QStringList names;
    if (!settings.quitProfilesWithApp())
        return names;
    for (const Profile& profile : store.profiles()) {
        if (engine.isRunning(profile))
            names.append(profile.name);
    }
    return names;
}

} // namespace quorvel
