#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// The case of an enumeration whose name is the given text, or none; every case is named by nameOf.
template <typename Enum, typename NameOf>
std::optional<Enum> caseNamed(const QList<Enum>& cases, NameOf nameOf, const QString& name) {
    for (Enum value : cases)
        if (nameOf(value) == name)
            return value;
    return std::nullopt;
}

} // namespace quorvel
