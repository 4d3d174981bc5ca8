/*
 * Supplies the title, the availability and the entries of the copy menus. Each entry carries its
 * kind and both profiles, and choosing it calls the matching method of CopyFromActions. Filling a
 * menu does not consult copyFromEnabled(), so the caller has to apply that itself.
 */
#include "windows/main/profile_actions/copy_from_menus.h"

#include "profiles/profile.h"
#include "ui/style/action_text.h"
#include "windows/main/profile_actions/copy_from_actions.h"

#include <QMenu>

namespace quorvel {

using namespace Qt::StringLiterals;

QString copyFromMenuTitle(CopyFromKind kind) {
    switch (kind) {
    case CopyFromKind::plugins:
        return u"Copy Plugins From…"_s;
    case CopyFromKind::extensions:
        return u"Copy Desktop Extensions From…"_s;
    case CopyFromKind::setup:
        return u"Copy Setup From…"_s;
    case CopyFromKind::sessions:
        return u"Copy Sessions From…"_s;
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new kind is not handled.
    return {};
}

bool copyFromEnabled(CopyFromKind kind, bool targetRuns) {
    return kind == CopyFromKind::setup || !targetRuns;
}

void fillCopyFromMenu(QMenu& menu, CopyFromActions& actions, CopyFromKind kind, const Profile& target) {
    // Makes refilling possible: without it, a second call would list each source twice.
    menu.clear();
    menu.setTitle(copyFromMenuTitle(kind));
    for (const Profile& source : actions.sources(target.id)) {
        // The actions object is the connection's context, so the connection ends with it and the
        // captured reference is not used afterwards. The profiles are captured by value, because
        // the list looped over is temporary; an entry therefore acts on the profiles as they were
        // when the menu was filled.
        QObject::connect(menu.addAction(actionText(source.name)), &QAction::triggered, &actions,
                         [&actions, kind, source, target] {
                             switch (kind) {
                             case CopyFromKind::plugins:
                                 actions.copyPluginsFrom(source, target);
                                 break;
                             case CopyFromKind::extensions:
                                 actions.copyExtensionsFrom(source, target);
                                 break;
                             case CopyFromKind::setup:
                                 actions.copySetupFrom(source, target);
                                 break;
                             case CopyFromKind::sessions:
                                 actions.copySessionsFrom(source, target);
                                 break;
                             }
                         });
    }
}

} // namespace quorvel
