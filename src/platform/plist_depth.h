#pragma once

namespace quorvel::plist {

// How deeply arrays and dictionaries may nest in a property list we read; a deeper list is unreadable. Real lists
// nest a handful of levels; the bound keeps every walk over a list's tree (ours and libplist's, which recurse)
// far from the end of a thread's stack.
inline constexpr int maxNestingDepth = 512;

} // namespace quorvel::plist
