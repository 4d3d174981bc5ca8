#pragma once

#include "profiles/profile.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>

// The JSON form of a profile record and its variables, as kept in the profile file. Reading is strict and throws
// json::DecodeError for a record that cannot be read.
namespace quorvel {

// An id in its plain 36-character form; what names the field in the error.
QUuid idFromText(const QString& text, const QString& what);

QJsonObject envVarToJson(const EnvVar& var);
QJsonArray envToJson(const QList<EnvVar>& env);
EnvVar envVarFromJson(const QJsonValue& value);

// Optional fields that are absent are left out.
QJsonObject profileToJson(const Profile& profile);
// readingTime stands in for a missing creation time.
Profile profileFromJson(const QJsonValue& value, ReferenceSeconds readingTime);

// The ids of profiles removed on any machine, each with the time of its removal in seconds since 1970. Ids are never
// used again, so a removal is kept for good.
using RemovedProfiles = QHash<QUuid, double>;

// An array of {"id", "removedAt"} objects in the order of the ids' text.
QJsonArray removedProfilesToJson(const RemovedProfiles& removed);
// The array under "removedProfiles" of the object; empty when there is none. An id listed twice keeps its earlier time.
RemovedProfiles removedProfilesFromJson(const QJsonObject& object);
// Both sets in one; an id in both keeps its earlier time.
RemovedProfiles joined(RemovedProfiles a, const RemovedProfiles& b);

// What the profile file holds.
struct ProfileFileContent {
    QList<Profile> profiles;
    QSet<QString> dismissedImports;
    RemovedProfiles removedProfiles;
};
// Reads the whole profile file; throws json::DecodeError when any part of it cannot be read.
ProfileFileContent profileFileFromJson(const QByteArray& text, ReferenceSeconds readingTime);

} // namespace quorvel
