/*
 * Builds and parses the hand-over message. The decoder keeps no state: it starts from the first
 * byte on each call, so the caller passes everything received so far, not just the newest part.
 */
#include "services/single_instance/hand_over_message.h"

#include <QtEndian>

namespace quorvel {
namespace {

const QByteArray magic = QByteArrayLiteral("QVA1");
constexpr quint32 maxArguments = 1024;
constexpr qsizetype maxMessageBytes = 1 << 20;

void appendNumber(QByteArray& data, quint32 number) {
    const quint32 bigEndian = qToBigEndian(number);
    data.append(reinterpret_cast<const char*>(&bigEndian), sizeof bigEndian);
}

} // namespace

QByteArray encodeHandOver(const QStringList& arguments) {
    QByteArray data = magic;
    appendNumber(data, quint32(arguments.size()));
    for (const QString& argument : arguments) {
        const QByteArray bytes = argument.toUtf8();
        appendNumber(data, quint32(bytes.size()));
        data.append(bytes);
    }
    // For the single argument "ab" this is 4 + 4 + 4 + 2 = 14 bytes; an empty list gives 8.
    return data;
}

HandOverDecoding decodeHandOver(const QByteArray& received) {
    using State = HandOverDecoding::State;
    // Only the bytes already here are compared: "QV" may still become a message, while "QX" is
    // invalid at once.
    const qsizetype head = qMin(received.size(), magic.size());
    if (received.left(head) != magic.left(head) || received.size() > maxMessageBytes)
        return {State::invalid, {}};
    qsizetype offset = magic.size();
    const auto readNumber = [&](quint32& number) {
        // With 2 bytes received this is 2 - 4 = -2; the signed types keep that below 4, so the
        // message counts as incomplete.
        if (received.size() - offset < qsizetype(sizeof number))
            return false;
        number = qFromBigEndian<quint32>(received.constData() + offset);
        offset += sizeof number;
        return true;
    };
    quint32 count = 0;
    if (!readNumber(count))
        return {State::incomplete, {}};
    if (count > maxArguments)
        return {State::invalid, {}};
    QStringList arguments;
    for (quint32 index = 0; index < count; ++index) {
        quint32 length = 0;
        if (!readNumber(length))
            return {State::incomplete, {}};
        // Refused now, since waiting for that many bytes could only end at the size limit above.
        if (length > quint32(maxMessageBytes))
            return {State::invalid, {}};
        if (received.size() - offset < qsizetype(length))
            return {State::incomplete, {}};
        arguments.append(QString::fromUtf8(received.constData() + offset, qsizetype(length)));
        offset += length;
    }
    // Bytes past the message mean the peer speaks something else.
    if (offset != received.size())
        return {State::invalid, {}};
    return {State::complete, arguments};
}

} // namespace quorvel
