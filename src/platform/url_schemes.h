#pragma once

#include <QString>

#include <optional>

// The desktop's default app for the links of a scheme ("x-scheme-handler/<scheme>" in the user's "mimeapps.list",
// naming a desktop entry).
namespace quorvel::schemes {

// The app bundle (or, for an entry that runs no bundle, the program) that opens links of the scheme; none when no
// app is registered for it.
std::optional<QString> defaultApplication(const QString& scheme);

// Makes the bundle the default app for the scheme: a desktop entry that runs the bundle's executable (through a
// link at a plain path) with the link, named after the bundle's identifier, and the scheme's line of "mimeapps.list"
// pointing at it; every other line of the file is kept. A path that is not a bundle is taken as the program itself.
// Throws FileError when a file cannot be written.
void setDefaultApplication(const QString& bundlePath, const QString& scheme);

// Lists the bundle in the application menu, or keeps it out of it, through the same entry that opens its links: its
// name, its icon (the bundle's icon file as PNG in the icon theme) and its category; the types the entry handles stay.
// The entry runs the bundle's executable. Throws FileError when a file cannot be written.
void showInMenu(const QString& bundlePath, bool shown);

} // namespace quorvel::schemes
