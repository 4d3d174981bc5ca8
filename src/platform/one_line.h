#pragma once

#include <QString>

namespace quorvel {

// The text with each of its line breaks and tabs as one space: a name a user chose (a profile's, a server's, a
// file's), as it stands on one line wherever it is shown, in a label, a title bar, a menu, a dialog, a notice or a
// status line. A tab would stretch to the next tab stop.
QString oneLine(QString text);

} // namespace quorvel
