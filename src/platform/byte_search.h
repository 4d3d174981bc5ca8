#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace quorvel {

// Searches large buffers for one byte string. Positions where the needle's first, second and last bytes all match
// are found 32 at a time (16 without AVX2) and only those are compared whole, which keeps the search fast on text where
// the first byte alone is common, such as the quote that begins a key in JSON.
class ByteFinder final {
public:
    explicit ByteFinder(QByteArrayView needle) : m_needle(needle.toByteArray()) {}

    // The position of the first occurrence that starts at or after from, or -1. An empty needle is never found.
    qsizetype indexIn(QByteArrayView haystack, qsizetype from = 0) const;

private:
    QByteArray m_needle;
};

} // namespace quorvel
