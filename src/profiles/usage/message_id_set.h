#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::TokenUsage {

// The message ids a scan has counted. A week of logs holds tens of thousands of them and every reply line asks once,
// so the ids are packed end to end in one block of bytes and found through one flat table of their hashes: a look-up
// costs one hash and, as a rule, one probe, where a node-based set cost two allocations per id and a chain of cache
// misses per look-up.
class MessageIdSet final {
public:
    MessageIdSet();

    // Adds id; false when it was there already. Any text is an id, the empty one included.
    bool insert(std::string_view id);

private:
    struct Slot {
        std::size_t hash = 0;
        std::size_t offset = 0;
        std::size_t length = 0;
        bool used = false;
    };

    std::string_view idAt(const Slot& slot) const { return std::string_view(m_bytes).substr(slot.offset, slot.length); }
    void grow();

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
    std::string m_bytes;
};

} // namespace quorvel::TokenUsage
