#pragma once

#include <QString>

#include <optional>

// The desktop's default app for the links of a scheme ("x-scheme-handler/<scheme>" in the user's "mimeapps.list",
// naming a desktop entry).
namespace quorvel::schemes {

// The app bundle (or, for an entry that runs no bundle, the program) that opens links of the scheme; none when no
// app is registered for it.
std::optional<QString> defaultApplication(const QString& scheme);

// Makes the bundle the default app for the scheme: a desktop entry that runs the bundle's executable with the link,
// named after the bundle, and the scheme's line of "mimeapps.list" pointing at it; every other line of the file is
// kept. A path that is not a bundle is taken as the program itself. Throws FileError when a file cannot be written.
void setDefaultApplication(const QString& bundlePath, const QString& scheme);

} // namespace quorvel::schemes
