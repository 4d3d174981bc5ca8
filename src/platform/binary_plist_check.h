#pragma once

#include <QByteArray>

namespace quorvel::plist {

// Whether data in the binary property-list form is sound enough to hand to libplist, which trusts what it reads:
// on some damaged lists it aborts on an assertion, recurses without end or builds an enormous tree. A sound list
// has its header, a trailer whose sizes and counts fit in the file, an offset table whose every entry points into
// the object area, and objects of the known types (reachable from the top object) that lie inside that area, refer
// only to existing objects, never contain themselves, nest at most a few hundred levels deep and expand to a tree
// of at most about a million nodes; dictionary keys are strings without NUL characters.
bool isSoundBinary(const QByteArray& data);

} // namespace quorvel::plist
