/*
 * Turns an operation record into JSON and back. The writer leaves out fields that hold nothing or
 * do not apply to the kind, and the reader takes each such gap as the matching empty value.
 * Everything else is checked while reading, and the first mismatch throws, so a caller gets a
 * whole record or none. The two directions must change together, since recovery acts on what is
 * read here.
 */
#include "profiles/data/operation_record.h"

#include "platform/enum_names.h"
#include "platform/json.h"

#include <QJsonArray>
#include <QJsonObject>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using Kind = OperationRecord::Kind;

constexpr int currentVersion = 1;

// Serves both directions: the reader finds a kind by comparing the stored text with these names,
// so changing one makes records already on disk unreadable.
QString nameOf(Kind kind) {
    switch (kind) {
    case Kind::importCopy:
        return u"import"_s;
    case Kind::duplicate:
        return u"duplicate"_s;
    case Kind::replace:
        return u"replace"_s;
    }
    return {};
}

// Device and inode numbers use all 64 bits, more than a JSON number holds exactly, so they are written as text.
quint64 numberIn(const QJsonObject& object, const QString& key) {
    const QString text = json::requiredString(object, key);
    bool ok = false;
    const quint64 number = text.toULongLong(&ok, 10);
    // Only the exact text the writer makes passes: "007" parses to 7, which prints as "7", so it
    // is refused, as is "+7".
    if (!ok || text.isEmpty() || !text.front().isDigit() || text != QString::number(number))
        throw json::DecodeError(key + u": expected a decimal number"_s);
    return number;
}

QJsonObject folderToJson(const OperationRecord::Folder& folder) {
    QJsonObject object{{u"path"_s, folder.path}};
    if (folder.identity) {
        object.insert(u"device"_s, QString::number(folder.identity->device));
        object.insert(u"inode"_s, QString::number(folder.identity->inode));
    }
    return object;
}

OperationRecord::Folder folderFromJson(const QJsonValue& value) {
    const QJsonObject object = json::asObject(value, u"folders"_s);
    OperationRecord::Folder folder{json::requiredString(object, u"path"_s), std::nullopt};
    if (folder.path.isEmpty())
        throw json::DecodeError(u"path: empty"_s);
    // One of the two keys is enough to ask for both, so half an identity is refused instead of
    // being read as none.
    if (!json::isMissing(object, u"device"_s) || !json::isMissing(object, u"inode"_s))
        folder.identity = ItemIdentity{numberIn(object, u"device"_s), numberIn(object, u"inode"_s)};
    return folder;
}

} // namespace

QByteArray operationRecordToJson(const OperationRecord& record) {
    QJsonArray folders;
    for (const OperationRecord::Folder& folder : record.folders)
        folders.append(folderToJson(folder));
    QJsonObject object{
        {u"version"_s, currentVersion},
        {u"operation"_s, nameOf(record.kind)},
        {u"profile"_s, record.profile.toString(QUuid::WithoutBraces)},
        {u"profileName"_s, record.profileName},
        {u"sourceName"_s, record.sourceName},
        {u"folders"_s, folders},
    };
    if (record.kind == Kind::replace)
        object.insert(u"backupSuffix"_s, record.backupSuffix);
    if (record.importedFrom)
        object.insert(u"importedFrom"_s, *record.importedFrom);
    if (record.newSource)
        object.insert(u"newSource"_s, *record.newSource);
    if (record.finished)
        object.insert(u"finished"_s, true);
    return json::prettyText(object);
}

OperationRecord operationRecordFromJson(const QByteArray& text) {
    const QJsonObject object = json::parseObject(text);
    // Checked before the other fields, so a record in another format is refused before its fields
    // are given this format's meaning.
    if (json::requiredInteger(object, u"version"_s) != currentVersion)
        throw json::DecodeError(u"version: not one this app writes"_s);
    OperationRecord record;
    // The list must name every kind that can be written; a kind left out here would be written but
    // refused on reading.
    const std::optional<Kind> kind = caseNamed(QList{Kind::importCopy, Kind::duplicate, Kind::replace}, nameOf,
                                               json::requiredString(object, u"operation"_s));
    if (!kind)
        throw json::DecodeError(u"operation: unknown"_s);
    record.kind = *kind;
    record.profile = QUuid::fromString(json::requiredString(object, u"profile"_s));
    if (record.profile.isNull())
        throw json::DecodeError(u"profile: not an id"_s);
    record.profileName = json::requiredString(object, u"profileName"_s);
    record.sourceName = json::requiredString(object, u"sourceName"_s);
    for (const QJsonValue& folder : json::requiredArray(object, u"folders"_s))
        record.folders.append(folderFromJson(folder));
    // Recovery takes the folders by position, the first for a copy and both for a replacement,
    // without checking the count again.
    const qsizetype expected = record.kind == Kind::replace ? 2 : 1;
    if (record.folders.size() != expected)
        throw json::DecodeError(u"folders: %1 where %2 belong"_s.arg(record.folders.size()).arg(expected));
    if (record.kind == Kind::replace)
        record.backupSuffix = json::requiredString(object, u"backupSuffix"_s);
    // A missing source stays apart from an empty one: undoing a replacement with no importedFrom
    // clears the profile's source again.
    record.importedFrom = json::optionalString(object, u"importedFrom"_s);
    record.newSource = json::optionalString(object, u"newSource"_s);
    // The writer stores this flag only when it is true, so a missing one means the operation may
    // still need undoing.
    record.finished = json::optionalBool(object, u"finished"_s).value_or(false);
    return record;
}

} // namespace quorvel
