#pragma once

#include <QString>

namespace quorvel {

class Error;

// Why something failed, as a message tells it after its own opening ("Couldn't open “Work”: "): for a file system's
// failure the file once, from the home folder ("~/…"), then the system's reason; for any other failure its message,
// with every path in the home folder from "~/".
//
// The item is what the user knows the work by (a profile's app copy, a launcher, a data folder, the user's own file).
// A failure inside it, or in a hidden entry beside it, where copies and launchers are built before they take its
// place, names the item itself: a user never sees a file deep inside a copy, nor a staging name.
QString failureText(const Error& error, const QString& item = QString());

} // namespace quorvel
