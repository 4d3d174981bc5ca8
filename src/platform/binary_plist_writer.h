#pragma once

#include <QByteArray>
#include <QVariant>

namespace quorvel::plist {

// Encodes a value tree (see property_list.h) in the binary property-list form, every value exactly: integers of the
// whole signed and unsigned 64-bit ranges, dates with their full double, strings with NUL characters. Throws Error
// for a value a property list cannot carry.
QByteArray writeBinary(const QVariant& value);

} // namespace quorvel::plist
