#pragma once

class QMenu;

namespace quorvel {

class ImportController;

// Adds the "+" menu's two import submenus, "Import Existing Claude Data (Copy)" and "Use Existing Claude Data In
// Place"; their rows are built from a fresh look at the disk each time they open, each ending in "Choose Folder…".
void addImportMenus(QMenu& menu, ImportController& controller);

// Adds a divider and "Show Hidden Suggestions Again" while some suggestions are hidden for good; nothing otherwise.
// Call it each time the menu is built.
void addShowHiddenSuggestions(QMenu& menu, ImportController& controller);

} // namespace quorvel
