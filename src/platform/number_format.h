#pragma once

#include <QLocale>
#include <QString>

// Numbers as the windows show them: file sizes and whole counts, in the user's locale.
namespace quorvel::format {

// A size in bytes the way file sizes are shown: decimal units of 1000, bytes counted below 1 KB ("532 bytes",
// "1 byte"), no fraction for KB, one for MB, two from GB up, trailing zeros dropped ("1 MB", "1.2 MB", "1.23 GB"),
// and "Zero KB" for nothing.
QString byteCount(qint64 bytes, const QLocale& locale = QLocale());

// A whole number with the locale's digit grouping ("1,234,567" in English).
QString integer(qint64 value, const QLocale& locale = QLocale());

} // namespace quorvel::format
