#pragma once

#include <QList>
#include <QString>

namespace quorvel {

// The numbers in a version text: it is split at every character that is not numeric, empty pieces dropped; a piece
// that is not an ASCII decimal number within 64 bits counts 0.
QList<qint64> versionComponents(const QString& version);

// -1, 0 or 1 as a is lower than, equal to or higher than b, position by position, a missing component counting 0.
int compareVersions(const QString& a, const QString& b);

} // namespace quorvel
