#include "profiles/usage/message_id_set.h"

#include <functional>

namespace quorvel::TokenUsage {
namespace {

// A power of two, so that a hash picks its slot with a mask.
constexpr std::size_t initialSlots = 1024;

} // namespace

MessageIdSet::MessageIdSet() : m_slots(initialSlots) {}

std::string_view MessageIdSet::id(std::uint32_t entry) const {
    const std::size_t begin = entry == 1 ? 0 : m_ends[entry - 2];
    return std::string_view(m_bytes).substr(begin, m_ends[entry - 1] - begin);
}

bool MessageIdSet::insert(std::string_view text) {
    if (m_last != 0 && id(m_last) == text)
        return false;
    const auto hash = std::uint32_t(std::hash<std::string_view>{}(text));
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = hash & mask;
    for (; m_slots[at].entry != 0; at = (at + 1) & mask) {
        const Slot& slot = m_slots[at];
        if (slot.hash == hash && id(slot.entry) == text) {
            m_last = slot.entry;
            return false;
        }
    }
    m_bytes.append(text);
    m_ends.push_back(m_bytes.size());
    m_last = std::uint32_t(m_ends.size());
    m_slots[at] = Slot{hash, m_last};
    // At most half full, so that a probe for a new id meets a free slot within a step or two.
    if (m_ends.size() * 2 > m_slots.size())
        grow();
    return true;
}

void MessageIdSet::grow() {
    std::vector<Slot> slots(m_slots.size() * 2);
    const std::size_t mask = slots.size() - 1;
    for (const Slot& slot : m_slots) {
        if (slot.entry == 0)
            continue;
        std::size_t at = slot.hash & mask;
        while (slots[at].entry != 0)
            at = (at + 1) & mask;
        slots[at] = slot;
    }
    m_slots.swap(slots);
}

} // namespace quorvel::TokenUsage
