#include "platform/byte_search.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvel {

qsizetype ByteFinder::indexIn(QByteArrayView haystack, qsizetype from) const {
    const qsizetype length = m_needle.size();
    from = std::max<qsizetype>(from, 0);
    if (length == 0 || haystack.size() - from < length)
        return -1;
    const char* const data = haystack.data();
    const char* const needle = m_needle.constData();
    // The last position at which the needle still fits.
    const qsizetype lastStart = haystack.size() - length;
    const auto middle = std::size_t(std::max<qsizetype>(length - 2, 0));
    qsizetype at = from;
#if defined(__SSE2__)
    // The second byte too: in JSON a quote followed six bytes later by another is common ("cwd":"), a quote and
    // a letter and a quote at those places much less so.
    const qsizetype secondAt = std::min<qsizetype>(1, length - 1);
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i second = _mm_set1_epi8(needle[secondAt]);
    const __m128i last = _mm_set1_epi8(needle[length - 1]);
    // Every load stays inside the buffer: the last ends at at + length - 1 + 15 <= haystack.size() - 1.
    for (; at + 16 <= lastStart + 1; at += 16) {
        const __m128i firsts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const __m128i seconds = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + secondAt));
        const __m128i lasts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + length - 1));
        auto candidates = unsigned(_mm_movemask_epi8(
            _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(firsts, first), _mm_cmpeq_epi8(seconds, second)),
                          _mm_cmpeq_epi8(lasts, last))));
        while (candidates != 0) {
            const int offset = __builtin_ctz(candidates);
            if (std::memcmp(data + at + offset + 1, needle + 1, middle) == 0)
                return at + offset;
            candidates &= candidates - 1;
        }
    }
#endif
    for (; at <= lastStart; ++at)
        if (data[at] == needle[0] && std::memcmp(data + at, needle, std::size_t(length)) == 0)
            return at;
    return -1;
}

} // namespace quorvel
