#include "platform/byte_search.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quorvel {
namespace {

struct Search {
    const char* data;
    const char* needle;
    qsizetype length;
    // The last position at which the needle still fits.
    qsizetype lastStart;
    // The second byte is tested too: in JSON a quote followed six bytes later by another is common ("cwd":"), a quote
    // and a letter and a quote at those places much less so.
    qsizetype secondAt;

    bool matchesAt(qsizetype at) const {
        return std::memcmp(data + at + 1, needle + 1, std::size_t(std::max<qsizetype>(length - 2, 0))) == 0;
    }
};

#if defined(__x86_64__)
// Both vector searches test the positions from at on, a block at a time, while a whole block fits, and leave at at
// the first position they did not test. Every load stays inside the buffer: the last one of a block of n ends at
// at + length - 1 + n - 1 <= lastStart + length - 1, the buffer's last byte.

// AVX2 takes 32 positions a step, twice SSE2's 16; it is chosen at run time, since the build targets every x86-64.
__attribute__((target("avx2"))) qsizetype findAvx2(const Search& s, qsizetype& from) {
    qsizetype at = from;
    const __m256i first = _mm256_set1_epi8(s.needle[0]);
    const __m256i second = _mm256_set1_epi8(s.needle[s.secondAt]);
    const __m256i last = _mm256_set1_epi8(s.needle[s.length - 1]);
    for (; at + 32 <= s.lastStart + 1; at += 32) {
        const __m256i firsts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.data + at));
        const __m256i seconds = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.data + at + s.secondAt));
        const __m256i lasts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.data + at + s.length - 1));
        auto candidates = unsigned(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(firsts, first), _mm256_cmpeq_epi8(seconds, second)),
                             _mm256_cmpeq_epi8(lasts, last))));
        while (candidates != 0) {
            const int offset = __builtin_ctz(candidates);
            if (s.matchesAt(at + offset))
                return at + offset;
            candidates &= candidates - 1;
        }
    }
    from = at;
    return -1;
}

qsizetype findSse2(const Search& s, qsizetype& from) {
    qsizetype at = from;
    const __m128i first = _mm_set1_epi8(s.needle[0]);
    const __m128i second = _mm_set1_epi8(s.needle[s.secondAt]);
    const __m128i last = _mm_set1_epi8(s.needle[s.length - 1]);
    for (; at + 16 <= s.lastStart + 1; at += 16) {
        const __m128i firsts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data + at));
        const __m128i seconds = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data + at + s.secondAt));
        const __m128i lasts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data + at + s.length - 1));
        auto candidates = unsigned(_mm_movemask_epi8(
            _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(firsts, first), _mm_cmpeq_epi8(seconds, second)),
                          _mm_cmpeq_epi8(lasts, last))));
        while (candidates != 0) {
            const int offset = __builtin_ctz(candidates);
            if (s.matchesAt(at + offset))
                return at + offset;
            candidates &= candidates - 1;
        }
    }
    from = at;
    return -1;
}

bool hasAvx2() {
    // Asked once, on first use: the processor's features are known only after the run-time library has read them.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#endif

} // namespace

qsizetype ByteFinder::indexIn(QByteArrayView haystack, qsizetype from) const {
    const qsizetype length = m_needle.size();
    from = std::max<qsizetype>(from, 0);
    if (length == 0 || haystack.size() - from < length)
        return -1;
    const Search search{haystack.data(), m_needle.constData(), length, haystack.size() - length,
                        std::min<qsizetype>(1, length - 1)};
    qsizetype at = from;
#if defined(__x86_64__)
    if (hasAvx2()) {
        if (const qsizetype found = findAvx2(search, at); found >= 0)
            return found;
    }
    if (const qsizetype found = findSse2(search, at); found >= 0)
        return found;
#endif
    for (; at <= search.lastStart; ++at)
        if (search.data[at] == search.needle[0] &&
            std::memcmp(search.data + at, search.needle, std::size_t(length)) == 0)
            return at;
    return -1;
}

} // namespace quorvel
