#include "platform/xml_plist_check.h"

#include "platform/plist_depth.h"

#include <cstring>
#include <optional>
#include <string_view>

namespace quorvel::plist {
namespace {

// Walks the text the way libplist's XML reader does. Every step answers whether the reader would go on; once it
// would stop, nothing after that point reaches a tree, so the scan may stop as well.
class Scanner final {
public:
    explicit Scanner(const QByteArray& data) : m_pos(data.constData()), m_end(data.constData() + data.size()) {}

    bool shallow() {
        int depth = 0;
        for (;;) {
            skipSpace();
            if (m_pos >= m_end || *m_pos != '<')
                return true;
            ++m_pos;
            if (m_pos >= m_end)
                return true;
            if (*m_pos == '?') {
                if (!skipPast("?>", true))
                    return true;
                continue;
            }
            if (*m_pos == '!') {
                if (!skipDeclaration())
                    return true;
                continue;
            }
            const std::optional<Tag> tag = readTag();
            if (!tag)
                return true;
            if (tag->name.startsWith('/')) {
                --depth;
                continue;
            }
            if (tag->name == "plist" || tag->name == "array" || tag->name == "dict") {
                if (!tag->empty && ++depth > maxNestingDepth + 1)
                    return false;
                continue;
            }
            if (!tag->empty && !skipText(*tag))
                return true;
        }
    }

private:
    struct Tag {
        // libplist takes the name as a C string, so it ends at the first NUL byte ("array\0x" opens an array) ...
        QByteArray name;
        // ... but a closing tag must match all the bytes the name took in the text.
        qsizetype length = 0;
        bool empty = false;
    };

    void skipSpace() {
        while (m_pos < m_end && (*m_pos == ' ' || *m_pos == '\t' || *m_pos == '\r' || *m_pos == '\n'))
            ++m_pos;
    }

    bool startsWith(const char* text) const {
        const size_t length = std::strlen(text);
        return size_t(m_end - m_pos) >= length && std::memcmp(m_pos, text, length) == 0;
    }

    // Moves past the closing double quote of a quoted value that starts at the current position.
    bool skipQuoted() {
        const void* close = std::memchr(m_pos + 1, '"', size_t(m_end - m_pos - 1));
        if (!close)
            return false;
        m_pos = static_cast<const char*>(close) + 1;
        return true;
    }

    // Moves just past the first occurrence of marker, optionally not looking inside double quotes.
    bool skipPast(const char* marker, bool quoted) {
        while (m_pos < m_end) {
            if (startsWith(marker)) {
                m_pos += std::strlen(marker);
                return true;
            }
            if (quoted && *m_pos == '"') {
                if (!skipQuoted())
                    return false;
                continue;
            }
            ++m_pos;
        }
        return false;
    }

    // Moves to the first of the given characters, optionally not looking inside double quotes. A NUL byte in the text
    // is no end of anything: it is looked up like any other byte, and no set holds it.
    bool moveTo(std::string_view characters, bool quoted) {
        while (m_pos < m_end) {
            if (quoted && *m_pos == '"') {
                if (!skipQuoted())
                    return false;
                continue;
            }
            if (characters.find(*m_pos) != std::string_view::npos)
                return true;
            ++m_pos;
        }
        return false;
    }

    // At the "!" of a comment or the document type.
    bool skipDeclaration() {
        if (startsWith("!--")) {
            m_pos += 3;
            return skipPast("-->", false);
        }
        if (!startsWith("!DOCTYPE"))
            return false;
        m_pos += 8;
        for (;;) {
            if (!moveTo(" \t\r\n[>", true))
                return false;
            if (*m_pos == '[')
                return skipPast("]>", true);
            if (*m_pos == '>') {
                ++m_pos;
                return true;
            }
            skipSpace();
        }
    }

    // Just after the "<" of an element tag: reads its name and moves past its ">".
    std::optional<Tag> readTag() {
        const char* start = m_pos;
        if (!moveTo(" \r\n\t<>", false))
            return std::nullopt;
        const qsizetype length = m_pos - start;
        QByteArray name(start, length);
        if (*m_pos != '>' && !moveTo("<>", true))
            return std::nullopt;
        if (*m_pos != '>')
            return std::nullopt;
        const bool empty = m_pos[-1] == '/';
        // The "/" of an empty tag without attributes is the name's last byte.
        if (empty && m_pos - start == length)
            name.chop(1);
        ++m_pos;
        name.truncate(qstrnlen(name.constData(), size_t(name.size())));
        return Tag{name, length, empty};
    }

    // Just after the opening tag of a leaf value: moves past its closing tag, over comments and CDATA sections.
    bool skipText(const Tag& tag) {
        for (;;) {
            const void* open = std::memchr(m_pos, '<', size_t(m_end - m_pos));
            if (!open)
                return false;
            m_pos = static_cast<const char*>(open) + 1;
            if (startsWith("!--")) {
                m_pos += 3;
                if (!skipPast("-->", false))
                    return false;
            } else if (startsWith("![CDATA[")) {
                m_pos += 8;
                if (!skipPast("]]>", false))
                    return false;
            } else if (startsWith("/")) {
                ++m_pos;
                // Compared as libplist does: the name, then NUL bytes where the opening tag had them.
                if (m_end - m_pos <= tag.length || std::strncmp(m_pos, tag.name.constData(), size_t(tag.length)) != 0)
                    return false;
                m_pos += tag.length;
                skipSpace();
                if (m_pos >= m_end || *m_pos != '>')
                    return false;
                ++m_pos;
                return true;
            } else {
                return false;
            }
        }
    }

    const char* m_pos;
    const char* m_end;
};

} // namespace

bool isShallowXml(const QByteArray& data) {
    return Scanner(data).shallow();
}

} // namespace quorvel::plist
