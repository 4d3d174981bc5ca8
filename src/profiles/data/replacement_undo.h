#pragma once

#include "profiles/data/operation_record.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// Undoing a replacement of a profile's data, whether the app undoes it when its copy fails or the next start undoes
// one that an end of the app cut off. Nothing in the profile's places is removed here: whatever stands there (the
// new data, perhaps cut short, and whatever another program such as the profile's Claude Code wrote meanwhile) is
// moved aside to "<folder>.interrupted-<local time>", and the folders the replacement had moved aside move back.

// Whether the folder was moved aside by the replacement and is still where it was moved to.
bool movedAside(const OperationRecord& record, const OperationRecord::Folder& folder);

// First what stands in a place the replacement emptied, or where nothing was before, is moved aside, then, folder by
// folder, the data moves back. Gives what failed, which stops the rest; kept gets where each item moved aside now is.
std::optional<QString> putReplacedFoldersBack(const OperationRecord& record, QStringList& kept);

// " What was in its folders then is kept in “<place>” and “<place>”.", the places home-relative; empty when nothing
// was kept.
QString keptAsideSentence(const QStringList& kept);

} // namespace quorvel
