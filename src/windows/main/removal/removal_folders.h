#pragma once

#include "profiles/profile.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

// Which of a profile's folders a removal may move to the Trash. Every decision is taken on the folders as they are
// once "~" and symbolic links are resolved, so a folder reached through a link is judged by where it really is.
namespace removal {

// Whether the folder lies below the profiles folder. The profiles folder itself is not app-owned.
bool isAppOwned(const QString& path, const QString& profilesRoot);

// The first profile of the list, other than the excluded one, that has a folder at the folder or inside it.
std::optional<Profile> profileWithin(const QString& folder, const QList<Profile>& profiles, const QUuid& excluding);

// One folder a removal tries to move to the Trash.
struct TrashTarget {
    // The folder where it really lies.
    QString path;
    // Its name as the user knows it: the last component of the path as the profile stores it.
    QString label;
    // Set when the folder must stay because another profile's folder lies within it: that profile's name.
    std::optional<QString> keptFor;
};

// In order: the profile's Desktop folder and its Code folder, each when app-owned, then their common parent when it
// is app-owned and holds no other profile's folder (a parent shared with another profile is never moved, nor one
// that only one of the two folders lies in). The list is worked out before anything moves, since moving a folder
// changes where a link to it resolves.
QList<TrashTarget> trashTargets(const Profile& profile, const QList<Profile>& profiles, const QString& profilesRoot);

} // namespace removal
} // namespace quorvel
