/*
 * Checks the bytes of a binary property list without building any values from it. Checker::run
 * validates the trailer and the offset table, then visit walks depth first from the top object
 * while head parses and bounds each object it meets. The order matters, because the raw reads in
 * later steps rely on limits proved by earlier ones. State, node count and height are kept per
 * object, so a shared object is walked once but counted at each reference to it.
 */
#include "platform/binary_plist_check.h"

#include "platform/plist_depth.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace quorvel::plist {
namespace {

constexpr quint64 headerSize = 8;
constexpr quint64 trailerSize = 32;
// Nodes are counted with repeats, since a small file can expand hugely: thirty arrays, each
// holding the next one twice, already stand for about 2^30 nodes.
constexpr quint64 maxExpandedNodes = quint64(1) << 20;

// The values are the high four bits of a marker byte: 0x53 is an ASCII string of 3 characters.
enum Kind : quint8 {
    singleton = 0x0,
    integer = 0x1,
    real = 0x2,
    date = 0x3,
    data = 0x4,
    asciiString = 0x5,
    utf16String = 0x6,
    uid = 0x8,
    array = 0xA,
    dictionary = 0xD,
};

bool isValidIntegerSize(quint64 size) {
    // Ruling out zero also keeps the divisions by these sizes defined, and at most 8 bytes fit the
    // quint64 that number returns.
    return size == 1 || size == 2 || size == 4 || size == 8;
}

class Checker final {
public:
    // Keeps a pointer into the bytes, not a copy, so the array must outlive the checker.
    explicit Checker(const QByteArray& bytes)
        : m_bytes(reinterpret_cast<const uchar*>(bytes.constData())), m_size(quint64(bytes.size())) {}

    bool run() {
        // Without this the subtraction below would wrap around for a short file.
        if (m_size < headerSize + trailerSize)
            return false;
        const quint64 trailer = m_size - trailerSize;
        // Within the last 32 bytes, byte 6 is the width of an offset and byte 7 the width of a
        // reference. Three 8-byte numbers follow: the object count, the top object and the start
        // of the offset table.
        m_offsetSize = m_bytes[trailer + 6];
        m_refSize = m_bytes[trailer + 7];
        m_count = number(trailer + 8, 8);
        const quint64 top = number(trailer + 16, 8);
        m_tableStart = number(trailer + 24, 8);
        if (!isValidIntegerSize(m_offsetSize) || !isValidIntegerSize(m_refSize))
            return false;
        // The objects lie between the header and the offset table, which ends where the trailer begins.
        if (m_count == 0 || top >= m_count || m_tableStart < headerSize || m_tableStart > trailer)
            return false;
        // Dividing avoids the overflow that count times width could have: 10 bytes of table with
        // 2-byte offsets admit 5 objects. It also keeps the vectors sized below in proportion to
        // the file.
        if (m_count > (trailer - m_tableStart) / m_offsetSize)
            return false;
        // Covers unreachable objects too. From here on, the marker byte of any index below m_count
        // can be read without another check.
        for (quint64 i = 0; i < m_count; ++i) {
            const quint64 offset = number(m_tableStart + i * m_offsetSize, m_offsetSize);
            if (offset < headerSize || offset >= m_tableStart)
                return false;
        }
        m_state.assign(m_count, State::unvisited);
        m_nodes.assign(m_count, 0);
        m_height.assign(m_count, 0);
        return visit(top, 0);
    }

private:
    // An open object is on the path from the top to the one being visited; a done one has its
    // count and height stored.
    enum class State : quint8 { unvisited, open, done };

    // A parsed object head: its kind, its element count or byte size, and where its payload begins.
    struct Head {
        quint8 kind = 0;
        quint64 count = 0;
        quint64 payload = 0;
    };

    // Reads big-endian and checks no bounds: the caller must have shown that the bytes exist and
    // that size is at most 8.
    quint64 number(quint64 at, quint64 size) const {
        quint64 value = 0;
        for (quint64 i = 0; i < size; ++i)
            value = (value << 8) | m_bytes[at + i];
        return value;
    }

    quint64 offsetOf(quint64 index) const { return number(m_tableStart + index * m_offsetSize, m_offsetSize); }

    // Whether size bytes from at stay inside the object area.
    bool fits(quint64 at, quint64 size) const { return at <= m_tableStart && size <= m_tableStart - at; }

    std::optional<Head> head(quint64 index) const {
        const quint64 at = offsetOf(index);
        const quint8 marker = m_bytes[at];
        // The low four bits mean something different for each kind, so count starts out raw and
        // the cases below turn it into bytes or elements.
        Head result{quint8(marker >> 4), quint64(marker & 0xF), at + 1};
        switch (result.kind) {
        case singleton:
            // Only false and true: libplist reads no null or fill object.
            if (result.count != 0x8 && result.count != 0x9)
                return std::nullopt;
            result.count = 0;
            return result;
        case integer:
            if (result.count > 4)
                return std::nullopt;
            // The low bits are a power of two: marker 0x12 is an integer of 4 bytes, and 0x14 one
            // of 16.
            result.count = quint64(1) << result.count;
            break;
        case real:
            if (result.count != 2 && result.count != 3)
                return std::nullopt;
            result.count = quint64(1) << result.count;
            break;
        case date:
            if (result.count != 3)
                return std::nullopt;
            result.count = 8;
            break;
        case uid:
            // The low bits hold the size less one, so 0x80 has one byte of payload.
            result.count += 1;
            break;
        case data:
        case asciiString:
        case utf16String:
        case array:
        case dictionary:
            if (result.count == 0xF) {
                // A longer count follows as an integer object of 1, 2, 4 or 8 bytes.
                if (!fits(result.payload, 1))
                    return std::nullopt;
                const quint8 countMarker = m_bytes[result.payload];
                if (countMarker >> 4 != integer || (countMarker & 0xF) > 3)
                    return std::nullopt;
                const quint64 countSize = quint64(1) << (countMarker & 0xF);
                if (!fits(result.payload + 1, countSize))
                    return std::nullopt;
                // For the bytes 5F 11 01 00 the count takes 2 bytes and is 256, and the payload
                // begins 4 bytes after the marker.
                result.count = number(result.payload + 1, countSize);
                result.payload += 1 + countSize;
            }
            break;
        default:
            return std::nullopt;
        }
        // A size that could not be counted is replaced by the whole file's size, which never fits
        // because the object area is smaller, so the object is refused.
        return fits(result.payload, payloadSize(result).value_or(m_size)) ? std::optional(result) : std::nullopt;
    }

    // The payload's size in bytes; none when it cannot be counted without overflow.
    std::optional<quint64> payloadSize(const Head& head) const {
        const quint64 limit = m_size;
        switch (head.kind) {
        case utf16String:
            return head.count <= limit / 2 ? std::optional(head.count * 2) : std::nullopt;
        case array:
            return head.count <= limit / m_refSize ? std::optional(head.count * m_refSize) : std::nullopt;
        case dictionary:
            return head.count <= limit / (2 * m_refSize) ? std::optional(head.count * 2 * m_refSize) : std::nullopt;
        default:
            // For the other kinds the count is already in bytes.
            return head.count;
        }
    }

    // A dictionary key: a string without NUL characters, which libplist cannot carry in a key.
    bool isSoundKey(quint64 index) const {
        // head has shown that the payload lies in the object area, so the loops below read without
        // further checks.
        const std::optional<Head> key = head(index);
        if (!key)
            return false;
        if (key->kind == asciiString) {
            for (quint64 i = 0; i < key->count; ++i)
                if (m_bytes[key->payload + i] == 0)
                    return false;
            return true;
        }
        if (key->kind == utf16String) {
            // Both bytes of a unit must be zero to make a NUL: "A" is 00 41 and passes.
            for (quint64 i = 0; i < key->count; ++i)
                if (m_bytes[key->payload + 2 * i] == 0 && m_bytes[key->payload + 2 * i + 1] == 0)
                    return false;
            return true;
        }
        return false;
    }

    bool visit(quint64 index, int depth) {
        // This also checks the child references passed in by the loop below, and the depth limit
        // bounds the recursion of this method itself.
        if (index >= m_count || depth > maxNestingDepth)
            return false;
        switch (m_state[index]) {
        case State::open:
            // The object contains itself.
            return false;
        case State::done:
            // Met again through another reference: libplist copies it there, with its whole depth.
            return depth + m_height[index] <= maxNestingDepth;
        case State::unvisited:
            break;
        }
        const std::optional<Head> object = head(index);
        if (!object)
            return false;
        // Set before the children are visited, so that a reference back to this object is
        // recognised as a cycle.
        m_state[index] = State::open;
        quint64 nodes = 1;
        int height = 0;
        if (object->kind == array || object->kind == dictionary) {
            // All key references come before all value references: with two pairs, 0 and 1 are
            // keys, 2 and 3 their values. The doubling cannot overflow because head has bounded
            // the count by the file size.
            const quint64 children = object->kind == array ? object->count : object->count * 2;
            for (quint64 i = 0; i < children; ++i) {
                const quint64 child = number(object->payload + i * m_refSize, m_refSize);
                const bool isKey = object->kind == dictionary && i < object->count;
                if (isKey) {
                    if (child >= m_count || !isSoundKey(child))
                        return false;
                    nodes += 1;
                    continue;
                }
                if (!visit(child, depth + 1))
                    return false;
                // Adds the child's whole subtree at each reference. Testing the limit after each
                // child keeps the sum far from overflow.
                nodes += m_nodes[child];
                height = std::max(height, m_height[child] + 1);
                if (nodes > maxExpandedNodes)
                    return false;
            }
        }
        m_state[index] = State::done;
        m_nodes[index] = nodes;
        m_height[index] = height;
        return true;
    }

    const uchar* m_bytes;
    quint64 m_size;
    quint64 m_offsetSize = 0;
    quint64 m_refSize = 0;
    quint64 m_count = 0;
    quint64 m_tableStart = 0;
    std::vector<State> m_state;
    std::vector<quint64> m_nodes;
    std::vector<int> m_height;
};

} // namespace

bool isSoundBinary(const QByteArray& data) {
    // The prefix is as long as headerSize, the lowest offset that run accepts for an object.
    return data.startsWith("bplist00") && Checker(data).run();
}

} // namespace quorvel::plist
