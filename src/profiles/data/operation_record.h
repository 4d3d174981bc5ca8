#pragma once

#include "platform/item_identity.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

// What a data operation that copies or moves whole profile folders (an import by copy, a duplicate, a replacement of
// a profile's data) is doing, written before its first step and removed after its last. An end of the app that
// nothing could catch leaves it behind, and the next start undoes what it shows.
struct OperationRecord {
    enum class Kind { importCopy, duplicate, replace };

    // A folder the operation makes or changes.
    struct Folder {
        QString path{};
        // The item that was at the path: for a replacement, the folder moved aside (none when there was none); for an
        // import or duplicate, the fresh folder once it was made. Only an item with this identity is ever taken for
        // the operation's own.
        std::optional<ItemIdentity> identity{};
        friend bool operator==(const Folder&, const Folder&) = default;
    };

    Kind kind = Kind::importCopy;
    // The profile the operation adds (import, duplicate) or whose data it replaces.
    QUuid profile{};
    // That profile's name, and the name of where the data comes from (the Claude data, or the profile duplicated),
    // as the user knows them.
    QString profileName{};
    QString sourceName{};
    // Import and duplicate: one folder, fresh in the profiles folder, that the copy goes into. Replace: the profile's
    // Desktop folder, then its Code folder.
    QList<Folder> folders{};
    // Replace: what the name of each folder moved aside ends with, ".backup-<yyyyMMdd-HHmmss>".
    QString backupSuffix{};
    // Replace: where the profile's data had come from before.
    std::optional<QString> importedFrom{};
    // Replace: where the new data comes from, which the profile names once the replacement is done.
    std::optional<QString> newSource{};
    // The operation took its last step, but its record could not be removed: nothing is to be undone.
    bool finished = false;

    friend bool operator==(const OperationRecord&, const OperationRecord&) = default;
};

// The record as its file holds it: JSON, keys sorted.
QByteArray operationRecordToJson(const OperationRecord& record);

// Reads a record back. Throws json::DecodeError for anything but a record of a known kind with every field its
// kind needs, of the right type.
OperationRecord operationRecordFromJson(const QByteArray& text);

} // namespace quorvel
