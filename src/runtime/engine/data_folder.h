#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// A Claude process is told its data folder by an argument that begins with this flag.
inline constexpr char dataFolderFlag[] = "--user-data-dir=";

// The value of the first data-folder argument of a process's arguments (its program first); none when there is none.
std::optional<QString> dataFolderArgument(const QStringList& processArguments);

// Whether two paths name the same folder, once "~", links and "."/".." are resolved on both sides.
bool sameFolder(const QString& a, const QString& b);

} // namespace quorvel
