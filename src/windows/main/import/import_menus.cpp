/*
 * Builds the two import submenus and the entry that brings hidden suggestions back. Both submenus
 * share fill(), where the copy flag picks the source of the rows, their titles and the kind of
 * import. The menus keep no list of their own: a click hands its candidate to the controller,
 * which makes the checks.
 */
#include "windows/main/import/import_menus.h"

#include "ui/style/action_text.h"
#include "windows/main/import/import_controller.h"

#include <QMenu>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

void fill(QMenu& submenu, ImportController& controller, bool copy) {
    // Deletes the rows of the last opening, which the submenu owns, and their connections with
    // them; otherwise the rows would pile up.
    submenu.clear();
    const QList<ImportCandidate> candidates =
        copy ? ImportController::copyMenuCandidates() : controller.inPlaceMenuCandidates();
    for (const ImportCandidate& candidate : candidates) {
        const QString title = copy ? controller.importMenuTitle(candidate) : controller.displayName(candidate);
        // The candidate is captured by value, as the list it comes from ends with this call.
        QObject::connect(submenu.addAction(actionText(title)), &QAction::triggered, &controller,
                         [&controller, candidate, copy] { controller.startImport(candidate, copy); });
    }
    submenu.addSeparator();
    QObject::connect(submenu.addAction(u"Choose Folder…"_s), &QAction::triggered, &controller,
                     [&controller, copy] { controller.chooseFolder(copy); });
}

} // namespace

void addImportMenus(QMenu& menu, ImportController& controller) {
    for (const bool copy : {true, false}) {
        QMenu* submenu =
            menu.addMenu(copy ? u"Import Existing Claude Data (Copy)"_s : u"Use Existing Claude Data In Place"_s);
        submenu->setObjectName(copy ? u"copyImportMenu"_s : u"inPlaceImportMenu"_s);
        QObject::connect(submenu, &QMenu::aboutToShow, submenu,
                         [submenu, &controller, copy] { fill(*submenu, controller, copy); });
        // Filled once right away too, so the submenu has rows before it is first opened.
        fill(*submenu, controller, copy);
    }
}

void addShowHiddenSuggestions(QMenu& menu, ImportController& controller) {
    if (!controller.hasHiddenSuggestions())
        return;
    menu.addSeparator();
    QAction* action = menu.addAction(u"Show Hidden Suggestions Again"_s);
    action->setObjectName(u"showHiddenSuggestions"_s);
    QObject::connect(action, &QAction::triggered, &controller, &ImportController::showHiddenSuggestions);
}

} // namespace quorvel
