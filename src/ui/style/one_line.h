#pragma once

#include <QString>

namespace quorvel {

// The text with each of its line breaks as one space: a name a user chose (a profile's, a server's, a file's), as it
// stands on one line wherever it is shown, in a label, a title bar, a menu, a dialog or a notice.
QString oneLine(QString text);

} // namespace quorvel
