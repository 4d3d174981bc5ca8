/*
 * Encodes a tree of QVariant values as a binary property list. The Writer first counts the objects
 * to fix the width of references, then write appends them one by one while place notes where each
 * begins. finish closes the data with the offset table and the trailer. A value of a type the form
 * cannot hold ends the whole write with an Error, so no partial list is returned.
 */
#include "platform/binary_plist_writer.h"

#include "platform/error.h"
#include "platform/property_list.h"

#include <QDateTime>
#include <QList>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

namespace quorvel::plist {
namespace {

// Object markers of the binary form.
constexpr char falseMarker = 0x08;
constexpr char trueMarker = 0x09;
// From here on the markers fill only the high four bits. The low four are added when writing, as a
// length or as the power of two of a width, whereas the two booleans above are complete bytes.
constexpr uchar intMarker = 0x10;
constexpr uchar realMarker = 0x20;
constexpr uchar dateMarker = 0x30;
constexpr uchar dataMarker = 0x40;
constexpr uchar asciiMarker = 0x50;
constexpr uchar utf16Marker = 0x60;
constexpr uchar arrayMarker = 0xA0;
constexpr uchar dictMarker = 0xD0;

[[noreturn]] void unsupported(const QVariant& value) {
    // A QVariant without a value has no type name, so "none" stands in for the null pointer.
    throw Error(0, QStringLiteral("A property list cannot hold a value of type %1.")
                       .arg(QString::fromLatin1(value.typeName() ? value.typeName() : "none")));
}

// The most significant byte goes first: 0x0102 in two bytes gives 01 02. Bits above the given
// width are dropped, so callers choose a width that holds the value.
void appendBigEndian(QByteArray& out, quint64 value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

// The fewest of 1, 2, 4 or 8 bytes that hold an unsigned value.
int widthOf(quint64 value) {
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFF)
        return 4;
    return 8;
}

// Gives 0, 1, 2 and 3 for 1, 2, 4 and 8. Counting trailing zeros equals the logarithm only for
// powers of two.
int log2Width(int bytes) {
    return std::countr_zero(unsigned(bytes));
}

// Lengths below 15 sit in the marker; longer ones follow it as an integer object.
void appendMarker(QByteArray& out, uchar marker, qsizetype length) {
    // The value 15 in the low bits announces a separate length, so 14 is the longest that fits. A
    // text of 14 ASCII characters starts with 5E, one of 300 with 5F 11 01 2C.
    if (length < 15) {
        out.append(char(marker | uchar(length)));
        return;
    }
    out.append(char(marker | 0x0F));
    const int width = widthOf(quint64(length));
    out.append(char(intMarker | log2Width(width)));
    appendBigEndian(out, quint64(length), width);
}

void appendSigned(QByteArray& out, qint64 value) {
    // Negative numbers take all eight bytes: shorter integers read as unsigned.
    const int width = value < 0 ? 8 : widthOf(quint64(value));
    // 200 becomes 10 C8, while -1 becomes 13 followed by eight FF bytes.
    out.append(char(intMarker | log2Width(width)));
    appendBigEndian(out, quint64(value), width);
}

void appendUnsigned(QByteArray& out, quint64 value) {
    if (value <= quint64(std::numeric_limits<qint64>::max())) {
        appendSigned(out, qint64(value));
        return;
    }
    // Above the signed range a reader takes eight bytes as negative: sixteen bytes keep the value unsigned.
    out.append(char(intMarker | 4));
    // The upper eight bytes are zero and the lower eight carry the value, after the marker 14.
    appendBigEndian(out, 0, 8);
    appendBigEndian(out, value, 8);
}

void appendDouble(QByteArray& out, uchar marker, double value) {
    // The 3 says that 2^3 = 8 bytes follow. A float is widened to double before it gets here, so
    // this is the one size written for reals and dates.
    out.append(char(marker | 3));
    appendBigEndian(out, std::bit_cast<quint64>(value), 8);
}

void appendString(QByteArray& out, const QString& text) {
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        appendMarker(out, asciiMarker, text.size());
        out.append(text.toLatin1());
        return;
    }
    // The length counts UTF-16 units, not bytes: "é" has length 1 and takes two bytes, and a
    // character outside the basic plane has length 2. One non-ASCII character puts the whole text
    // in this form.
    appendMarker(out, utf16Marker, text.size());
    for (const QChar c : text)
        appendBigEndian(out, c.unicode(), 2);
}

double referenceSeconds(const QDateTime& date) {
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    // Seconds since the start of 2001 in UTC, with milliseconds as the fraction: a day later gives
    // 86400.0, and earlier dates are negative.
    return double(reference.msecsTo(date)) / 1000.0;
}

// Objects are written children first, so a container knows the numbers of what it holds; the top object is the
// last one.
class Writer final {
public:
    // The width must be known before the first container is written, hence the separate counting
    // pass. 300 objects need two bytes per reference.
    explicit Writer(const QVariant& root) : m_referenceWidth(widthOf(quint64(count(root)))) {}

    QByteArray finish(const QVariant& root) {
        // The header is part of the buffer, so the first object gets offset 8, and offsets count
        // from the start of the file.
        m_objects = "bplist00";
        const qsizetype top = write(root);
        const qint64 tableOffset = m_objects.size();
        // The table begins after every object, so a width that holds its offset holds all of
        // theirs.
        const int offsetWidth = widthOf(quint64(tableOffset));
        for (const qint64 offset : m_offsets)
            appendBigEndian(m_objects, quint64(offset), offsetWidth);
        // The trailer is 32 bytes: six zeros, the two widths and three 8-byte numbers.
        m_objects.append(QByteArray(6, '\0'));
        m_objects.append(char(offsetWidth));
        m_objects.append(char(m_referenceWidth));
        appendBigEndian(m_objects, quint64(m_offsets.size()), 8);
        appendBigEndian(m_objects, quint64(top), 8);
        appendBigEndian(m_objects, quint64(tableOffset), 8);
        return m_objects;
    }

private:
    // Must count exactly the objects that write places, or the reference width may be too small. A
    // map with one key and a list of two numbers counts 5: the map, the key, the list and its two
    // items.
    static qsizetype count(const QVariant& value) {
        switch (value.typeId()) {
        case QMetaType::QVariantList:
        case QMetaType::QStringList: {
            qsizetype total = 1;
            for (const QVariant& item : value.toList())
                total += count(item);
            return total;
        }
        case QMetaType::QVariantMap: {
            const QVariantMap map = value.toMap();
            qsizetype total = 1 + map.size();
            for (const QVariant& item : map)
                total += count(item);
            return total;
        }
        default:
            return 1;
        }
    }

    qsizetype write(const QVariant& value) {
        QList<qsizetype> references;
        switch (value.typeId()) {
        case QMetaType::QVariantList:
        case QMetaType::QStringList: {
            const QVariantList items = value.toList();
            for (const QVariant& item : items)
                references.append(write(item));
            // place comes after the children have been written, because it records the current end
            // of the buffer as this object's offset.
            return place([&](QByteArray& out) {
                appendMarker(out, arrayMarker, items.size());
                appendReferences(out, references);
            });
        }
        case QMetaType::QVariantMap: {
            const QVariantMap map = value.toMap();
            // Keys and values are walked in the same map order, so the first key reference pairs
            // with the first value reference. Equal keys in different maps are written as separate
            // objects.
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                references.append(write(it.key()));
            for (const QVariant& item : map)
                references.append(write(item));
            return place([&](QByteArray& out) {
                appendMarker(out, dictMarker, map.size());
                appendReferences(out, references);
            });
        }
        default:
            return place([&](QByteArray& out) { appendScalar(out, value); });
        }
    }

    static void appendScalar(QByteArray& out, const QVariant& value) {
        switch (value.typeId()) {
        case QMetaType::Bool:
            out.append(value.toBool() ? trueMarker : falseMarker);
            return;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            appendSigned(out, value.toLongLong());
            return;
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::ULong:
        case QMetaType::UShort:
            appendUnsigned(out, value.toULongLong());
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            appendDouble(out, realMarker, value.toDouble());
            return;
        case QMetaType::QString:
            appendString(out, value.toString());
            return;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            appendMarker(out, dataMarker, bytes.size());
            out.append(bytes);
            return;
        }
        case QMetaType::QDateTime:
            appendDouble(out, dateMarker, referenceSeconds(value.toDateTime()));
            return;
        default:
            // The id of a type registered by the program is not a compile-time constant, so it
            // cannot be a case label. The seconds are written as they are, without a detour
            // through QDateTime.
            if (value.typeId() == qMetaTypeId<Date>()) {
                appendDouble(out, dateMarker, value.value<Date>().seconds);
                return;
            }
            unsupported(value);
        }
    }

    // Returns the object's number, which is its index in the offset table. The offset is taken
    // before encode appends anything.
    template <typename Encode> qsizetype place(Encode encode) {
        m_offsets.append(m_objects.size());
        encode(m_objects);
        return m_offsets.size() - 1;
    }

    void appendReferences(QByteArray& out, const QList<qsizetype>& references) const {
        for (const qsizetype reference : references)
            appendBigEndian(out, quint64(reference), m_referenceWidth);
    }

    int m_referenceWidth;
    QByteArray m_objects;
    QList<qint64> m_offsets;
};

} // namespace

QByteArray writeBinary(const QVariant& value) {
    // Both calls must get the same value, since the constructor fixes the reference width from its
    // count and finish writes with that width.
    Writer writer(value);
    return writer.finish(value);
}

} // namespace quorvel::plist
