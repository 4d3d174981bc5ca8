/*
 * Converts property lists to QVariant trees and back. parse() checks the raw data first, lets
 * libplist build its node tree, and has toVariant() copy that tree into Qt values. serialize()
 * writes binary lists directly with writeBinary(), and XML by way of fromVariant() and libplist.
 * Where libplist's own accessors would lose part of a value, the code goes through the binary form
 * instead: binaryObject() when reading, nodeFromBinary() when building nodes. Input that cannot be
 * parsed gives none, while a value that cannot be encoded throws.
 */
#include "platform/property_list.h"

#include "platform/binary_plist_check.h"
#include "platform/binary_plist_writer.h"
#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/xml_plist_check.h"

#include <QDateTime>

#include <plist/plist.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace quorvel::plist {
namespace {

// plist_free() frees a node with everything below it, so a Node may only own a root; a child
// handed to a container must be released first.
struct NodeDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

// Property-list dates count seconds from 1 January 2001 UTC.
const QDateTime& referenceDate() {
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

QDateTime dateTimeOf(const Date& date) {
    return referenceDate().addMSecs(std::llround(date.seconds * 1000));
}

void registerDateType() {
    // The static makes the registration happen once, as Qt warns when the same pair of types is
    // registered again.
    static const bool registered = QMetaType::registerConverter<Date, QDateTime>(&dateTimeOf);
    (void)registered;
}

// libplist keeps a date's double and the width of an integer but hands out neither: a date only as 32-bit seconds,
// an integer without telling a negative number from a large unsigned one. Its binary form of the lone node holds
// both: the object follows the eight-byte header.
QByteArray binaryObject(plist_t node) {
    const Node copy(plist_copy(node));
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_bin(copy.get(), &out, &length);
    const QByteArray bytes(out, qsizetype(length));
    plist_to_bin_free(out);
    return bytes.mid(8);
}

// In a binary list's marker the high four bits give the type and the low four the length as a
// power of two: 0x14 is an integer of 2^4 = 16 bytes, 0x33 a date of 2^3 = 8.
constexpr uchar sixteenByteInteger = 0x14;
constexpr uchar eightByteDate = 0x33;

QVariant integerOf(plist_t node) {
    uint64_t value = 0;
    plist_get_uint_val(node, &value);
    // Above the signed maximum the bits are ambiguous: -1 and 2^64 - 1 read the same here. Only
    // the sixteen-byte form marks a large unsigned number; anything else is cast back to signed,
    // giving -1.
    if (value > uint64_t(std::numeric_limits<int64_t>::max())) {
        const QByteArray object = binaryObject(node);
        if (!object.isEmpty() && uchar(object.front()) == sixteenByteInteger)
            return qulonglong(value);
    }
    return qlonglong(int64_t(value));
}

// A QDateTime where it holds the date exactly, else the exact Date.
QVariant dateOf(plist_t node) {
    const QByteArray object = binaryObject(node);
    // One marker byte and eight bytes of the double are needed.
    if (object.size() < 9 || uchar(object.front()) != eightByteDate)
        return {};
    quint64 bits = 0;
    for (int i = 1; i <= 8; ++i)
        bits = (bits << 8) | uchar(object[i]);
    const Date date{std::bit_cast<double>(bits)};
    // Within about three million years either way a millisecond count fits a QDateTime.
    if (std::isfinite(date.seconds) && std::abs(date.seconds) < 1e14) {
        const QDateTime asDateTime = dateTimeOf(date);
        // Converting back shows whether milliseconds were enough: 0.25 s becomes 250 ms and
        // returns as 0.25, so a QDateTime is given; 0.0001 s rounds to 0 ms, so the exact Date is
        // kept.
        if (double(referenceDate().msecsTo(asDateTime)) / 1000.0 == date.seconds)
            return asDateTime;
    }
    return QVariant::fromValue(date);
}

// Reads the most significant byte first, so 01 02 gives 258. The caller must make sure that the
// whole width lies within the data and is at most 8.
quint64 bigEndian(const QByteArray& data, qsizetype at, int width) {
    quint64 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | uchar(data[at + i]);
    return value;
}

// libplist's binary reader ends a one-byte string at its first NUL, while it reads a two-byte (UTF-16) string
// whole. Every one-byte string holding a NUL is therefore given, as a two-byte copy of itself, to the reader: the
// copies go after the objects and a new offset table points at them. The data has passed isSoundBinary.
QByteArray withWholeStrings(const QByteArray& data) {
    constexpr qsizetype trailerSize = 32;
    const qsizetype trailer = data.size() - trailerSize;
    // The trailer is the last 32 bytes: the width of an offset at byte 6, the number of objects at
    // 8 and the position of the offset table at 24.
    const int offsetWidth = uchar(data[trailer + 6]);
    const qsizetype count = qsizetype(bigEndian(data, trailer + 8, 8));
    const qsizetype table = qsizetype(bigEndian(data, trailer + 24, 8));
    QList<quint64> offsets;
    QByteArray copies;
    bool changed = false;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype offset = qsizetype(bigEndian(data, table + i * offsetWidth, offsetWidth));
        offsets.append(quint64(offset));
        const uchar marker = uchar(data[offset]);
        // A high half of 5 marks a one-byte string; other objects keep their offsets.
        if ((marker & 0xF0) != 0x50)
            continue;
        qsizetype start = offset + 1;
        quint64 length = marker & 0x0F;
        // A low half of 15 means that an integer object with the real length follows: for 5F 10 20
        // the width is 1 << 0 = 1, the length 32, and the text starts three bytes after the
        // offset.
        if (length == 0x0F) {
            const int width = 1 << (uchar(data[offset + 1]) & 0x0F);
            if (width > 8)
                continue;
            length = bigEndian(data, offset + 2, width);
            start = offset + 2 + width;
        }
        // Comparing with the space left, rather than adding start and length, keeps a huge length
        // from overflowing.
        if (start > table || length > quint64(table - start))
            continue;
        const QByteArray text = data.mid(start, qsizetype(length));
        if (!text.contains('\0'))
            continue;
        changed = true;
        // The copies will stand where the old table began, so this one starts after those already
        // gathered.
        offsets.back() = quint64(table + copies.size());
        // The length counts characters and so stays the same: three characters give the marker
        // 0x63 and six bytes. From 15 on the marker is 0x6F, followed by 0x13 and the length as an
        // eight-byte integer.
        if (length < 15) {
            copies.append(char(0x60 | length));
        } else {
            copies.append(char(0x6F));
            copies.append(char(0x13));
            for (int shift = 56; shift >= 0; shift -= 8)
                copies.append(char((length >> shift) & 0xFF));
        }
        // A zero high byte makes each ASCII character a big-endian UTF-16 unit.
        for (const char c : text) {
            copies.append('\0');
            copies.append(c);
        }
    }
    if (!changed)
        return data;
    // Everything before the old table stays in place, so the offsets of unchanged objects still
    // hold. The replaced strings remain as bytes that no offset points at.
    QByteArray result = data.left(table) + copies;
    const quint64 newTable = quint64(result.size());
    // The order must stay the same, since arrays, dictionaries and the trailer refer to objects by
    // their index in this table.
    for (const quint64 offset : offsets)
        for (int shift = 56; shift >= 0; shift -= 8)
            result.append(char((offset >> shift) & 0xFF));
    QByteArray newTrailer = data.mid(trailer);
    // Offsets are now eight bytes wide whatever they were before; the object count and the root's
    // index carry over from the old trailer.
    newTrailer[6] = char(8);
    for (int i = 0; i < 8; ++i)
        newTrailer[24 + i] = char((newTable >> (56 - 8 * i)) & 0xFF);
    return result + newTrailer;
}

// libplist makes these values only through its binary reader, exactly: an integer above the signed range, a date
// outside 32-bit seconds or with a fraction, a string with NUL characters.
plist_t nodeFromBinary(const QVariant& value) {
    const QByteArray data = writeBinary(value);
    plist_t node = nullptr;
    plist_from_bin(data.constData(), uint32_t(data.size()), &node);
    if (!node)
        throw Error(0, QStringLiteral("The property list could not be encoded."));
    // The caller owns the node; fromVariant() wraps it in a Node at once.
    return node;
}

// Calls itself once per level of nesting, so the depth of the list decides how much stack it
// takes. Strings and data are copied, so the result does not depend on the nodes.
QVariant toVariant(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return bool(value);
    }
    case PLIST_UINT:
        return integerOf(node);
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        // The length comes from libplist rather than from a search for the terminator, so NUL
        // characters inside the string survive.
        return QString::fromUtf8(text, qsizetype(length));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return QByteArray(bytes, qsizetype(length));
    }
    case PLIST_DATE:
        return dateOf(node);
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        // A UID becomes a plain unsigned number, which fromVariant() would turn into an integer
        // node.
        return qulonglong(value);
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t size = plist_array_get_size(node);
        for (uint32_t i = 0; i < size; ++i)
            list.append(toVariant(plist_array_get_item(node, i)));
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iter, &key, &item);
            // A null key marks the end. Each key is a copy that must be freed here, while the item
            // still belongs to the dictionary.
            if (!key)
                break;
            map.insert(QString::fromUtf8(key), toVariant(item));
            std::free(key);
        }
        std::free(iter);
        return map;
    }
    default:
        return {};
    }
}

// Builds a node tree that the returned Node owns. A type without a property-list form throws from
// any depth, and the Nodes of the enclosing containers then free what was built so far.
Node fromVariant(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return Node(plist_new_bool(value.toBool()));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return Node(plist_new_uint(uint64_t(value.toLongLong())));
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return Node(nodeFromBinary(value));
        return Node(plist_new_uint(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return Node(plist_new_real(value.toDouble()));
    case QMetaType::QString: {
        const QByteArray utf8 = value.toString().toUtf8();
        if (utf8.contains('\0'))
            return Node(nodeFromBinary(value));
        return Node(plist_new_string(utf8.constData()));
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return Node(plist_new_data(bytes.constData(), uint64_t(bytes.size())));
    }
    case QMetaType::QDateTime:
        return Node(nodeFromBinary(value));
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Node array(plist_new_array());
        for (const QVariant& item : value.toList())
            plist_array_append_item(array.get(), fromVariant(item).release());
        return array;
    }
    case QMetaType::QVariantMap: {
        Node dict(plist_new_dict());
        // Held in a local so that both iterators belong to the same map.
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            plist_dict_set_item(dict.get(), it.key().toUtf8().constData(), fromVariant(it.value()).release());
        return dict;
    }
    default:
        // The id of Date is given out at run time, so it cannot be a case label.
        if (value.typeId() == qMetaTypeId<Date>())
            return Node(nodeFromBinary(value));
        // An invalid QVariant may have no type name, hence "none".
        throw Error(0, QStringLiteral("A property list cannot hold a value of type %1.")
                           .arg(QString::fromLatin1(value.typeName() ? value.typeName() : "none")));
    }
}

} // namespace

bool isBinary(const QByteArray& data) {
    return data.startsWith("bplist00");
}

std::optional<QVariant> parse(const QByteArray& data) {
    registerDateType();
    if (data.isEmpty())
        return std::nullopt;
    plist_t root = nullptr;
    if (isBinary(data)) {
        // Must come before withWholeStrings(), which follows the trailer and the offsets without
        // checking them itself.
        if (!isSoundBinary(data))
            return std::nullopt;
        const QByteArray whole = withWholeStrings(data);
        plist_from_bin(whole.constData(), uint32_t(whole.size()), &root);
    } else {
        if (!isShallowXml(data))
            return std::nullopt;
        plist_from_xml(data.constData(), uint32_t(data.size()), &root);
    }
    if (!root)
        return std::nullopt;
    // Frees the tree once toVariant() has copied it, also when the conversion throws.
    Node owner(root);
    return toVariant(root);
}

QByteArray serialize(const QVariant& value, Format format) {
    // libplist's binary writer cuts a plain-text string at its first NUL.
    if (format == Format::Binary)
        return writeBinary(value);
    Node root = fromVariant(value);
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &out, &length);
    const QByteArray bytes(out, qsizetype(length));
    plist_to_xml_free(out);
    // A failed conversion leaves the length at 0 and shows up here as empty output.
    if (bytes.isEmpty())
        throw Error(0, QStringLiteral("The property list could not be encoded."));
    return bytes;
}

std::optional<QVariant> readFile(const QString& path) {
    const std::optional<QByteArray> data = files::readAll(path, files::readLimit::propertyList);
    if (!data)
        return std::nullopt;
    return parse(*data);
}

std::optional<QVariantMap> readDictionary(const QString& path) {
    const std::optional<QVariant> value = readFile(path);
    // A list whose root is an array or a single value gives none, but an empty dictionary is a
    // result, so callers can tell it from an unreadable file.
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

void writeFile(const QString& path, const QVariant& value, Format format) {
    // The value is encoded in full before the write starts, so one that cannot be encoded throws
    // with the existing file untouched.
    files::writeAtomically(path, serialize(value, format));
}

} // namespace quorvel::plist
