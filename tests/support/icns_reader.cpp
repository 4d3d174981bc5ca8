/*
 * Splits an ICNS container into its entries, rejecting the whole file at the first length that
 * does not fit.
 */
#include "icns_reader.h"

#include <QtEndian>

namespace quorvel::testsupport {

std::optional<QList<IcnsEntry>> readIcns(const QByteArray& file) {
    if (file.size() < 8 || !file.startsWith("icns") ||
        qFromBigEndian<quint32>(file.constData() + 4) != quint32(file.size()))
        return std::nullopt;
    QList<IcnsEntry> entries;
    qsizetype offset = 8;
    while (offset < file.size()) {
        if (file.size() - offset < 8)
            return std::nullopt;
        const quint32 length = qFromBigEndian<quint32>(file.constData() + offset + 4);
        // An entry's length counts its own 8-byte header: 20 means 12 bytes of data. The lower
        // bound also keeps the loop advancing.
        if (length < 8 || length > quint64(file.size() - offset))
            return std::nullopt;
        entries.append({file.mid(offset, 4), file.mid(offset + 8, length - 8)});
        offset += length;
    }
    return entries;
}

} // namespace quorvel::testsupport
