#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace quorvel::testsupport {

struct IcnsEntry {
    QByteArray type;
    QByteArray data;
};

// The entries of an ICNS container in file order; none when the header or an entry's length is inconsistent.
std::optional<QList<IcnsEntry>> readIcns(const QByteArray& file);

} // namespace quorvel::testsupport
