#pragma once

#include <QString>

namespace quorvel {

// The line that puts the profiles' shell commands on a shell's path: export PATH="<folder>:$PATH", where a folder
// inside the home folder is written from "$HOME". Only a leading home path followed by "/" is replaced, so the home
// path appearing again further on, or a sibling folder whose name merely begins like the home's, stays as it is.
QString shellLine(const QString& binFolder, const QString& homeFolder);

} // namespace quorvel
