#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::TokenUsage {

// The message ids a scan has counted. A week of logs holds tens of thousands of them and every reply line asks once,
// so the memory they take and touch decides the cost: the ids are packed end to end in one block of bytes and found
// through a flat table of eight-byte slots, where a set of strings cost two allocations per id and a chain of cache
// misses per look-up. The id asked last is compared first, without hashing: Claude Code logs each part of a reply on
// its own line under the reply's id, so most repeats are of the line just before.
class MessageIdSet final {
public:
    MessageIdSet();

    // Adds the id text; false when it was there already. Any text is an id, the empty one included.
    bool insert(std::string_view text);

private:
    struct Slot {
        // The low half of the id's hash: it picks the slot, also when the table grows, and rules out most ids that
        // merely share the slot without reading their bytes.
        std::uint32_t hash = 0;
        // One more than the id's number, 0 for a free slot. Four billion ids would take far more memory than any
        // machine that runs the scan has, long before this could overflow.
        std::uint32_t entry = 0;
    };

    std::string_view id(std::uint32_t entry) const;
    void grow();

    std::vector<Slot> m_slots;
    // Where each id ends in m_bytes; it starts where the one before ends.
    std::vector<std::size_t> m_ends;
    std::string m_bytes;
    // The number of the id asked last, none before the first.
    std::uint32_t m_last = 0;
};

} // namespace quorvel::TokenUsage
