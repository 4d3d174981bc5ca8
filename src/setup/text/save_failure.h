#pragma once

#include <QString>

namespace quorvel {

class Error;

// Why the file could not be saved, as the editors say it: "Couldn't save: ", the file once, home-relative, then the
// reason, without the full path that the system's own text often repeats. A failure that does not name the file
// says its message as it stands.
QString saveFailure(const QString& path, const Error& error);

} // namespace quorvel
