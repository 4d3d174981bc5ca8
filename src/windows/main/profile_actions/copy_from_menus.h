#pragma once

#include <QString>

class QMenu;

namespace quorvel {

class CopyFromActions;
struct Profile;

// The four "Copy … From…" menus of the profile page.
enum class CopyFromKind { plugins, extensions, setup, sessions };

QString copyFromMenuTitle(CopyFromKind kind);
// Only the setup copy leaves a running profile's files alone enough to be offered while it runs.
bool copyFromEnabled(CopyFromKind kind, bool targetRuns);
// Fills the menu with one entry per other profile; choosing one copies from it into the target.
void fillCopyFromMenu(QMenu& menu, CopyFromActions& actions, CopyFromKind kind, const Profile& target);

} // namespace quorvel
