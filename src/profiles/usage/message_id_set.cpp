#include "profiles/usage/message_id_set.h"

#include <functional>

namespace quorvel::TokenUsage {
namespace {

// A power of two, so that a hash picks its slot with a mask.
constexpr std::size_t initialSlots = 1024;

} // namespace

MessageIdSet::MessageIdSet() : m_slots(initialSlots) {}

bool MessageIdSet::insert(std::string_view id) {
    const std::size_t hash = std::hash<std::string_view>{}(id);
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = hash & mask;
    for (; m_slots[at].used; at = (at + 1) & mask) {
        const Slot& slot = m_slots[at];
        if (slot.hash == hash && idAt(slot) == id)
            return false;
    }
    m_slots[at] = Slot{hash, m_bytes.size(), id.size(), true};
    m_bytes.append(id);
    // At most half full, so that a probe for a new id meets a free slot within a step or two.
    if (++m_count * 2 > m_slots.size())
        grow();
    return true;
}

void MessageIdSet::grow() {
    std::vector<Slot> slots(m_slots.size() * 2);
    const std::size_t mask = slots.size() - 1;
    for (const Slot& slot : m_slots) {
        if (!slot.used)
            continue;
        std::size_t at = slot.hash & mask;
        while (slots[at].used)
            at = (at + 1) & mask;
        slots[at] = slot;
    }
    m_slots.swap(slots);
}

} // namespace quorvel::TokenUsage
