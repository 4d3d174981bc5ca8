#pragma once

#include "windows/main/profile_actions/size_refresh.h"

#include <QList>
#include <QObject>
#include <QUuid>

namespace quorvel {

class CopyProgress;
class EngineAccess;
class ProfileData;
class ProfileStore;
struct Profile;

// The profile page's "Copy … From…" actions: plugins, Desktop extensions, Claude Code setup and sessions come from
// another profile into the page's profile, and the user learns the outcome through the engine's notice.
class CopyFromActions final : public QObject {
    Q_OBJECT

public:
    CopyFromActions(ProfileStore& store, ProfileData& data, CopyProgress& progress, EngineAccess& engine,
                    SizeRefresh refreshSizes, QObject* parent = nullptr);

    // The profiles a copy-from menu offers for the target: every other profile, in the store's order.
    QList<Profile> sources(const QUuid& targetId) const;

    void copyPluginsFrom(const Profile& source, const Profile& target);
    void copyExtensionsFrom(const Profile& source, const Profile& target);
    void copySetupFrom(const Profile& source, const Profile& target);
    // Starts copying the sessions the target lacks, unless a long copy runs or the source does.
    void copySessionsFrom(const Profile& source, const Profile& target);

private:
    ProfileStore& m_store;
    ProfileData& m_data;
    CopyProgress& m_progress;
    EngineAccess& m_engine;
    SizeRefresh m_refreshSizes;
};

} // namespace quorvel
