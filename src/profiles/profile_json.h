#pragma once

#include "profiles/profile.h"

#include <QJsonObject>
#include <QJsonValue>

// The JSON form of a profile record and its variables, as kept in the profile file. Reading is strict and throws
// json::DecodeError for a record that cannot be read.
namespace quorvel {

QJsonObject envVarToJson(const EnvVar& var);
EnvVar envVarFromJson(const QJsonValue& value);

// Optional fields that are absent are left out.
QJsonObject profileToJson(const Profile& profile);
// readingTime stands in for a missing creation time.
Profile profileFromJson(const QJsonValue& value, ReferenceSeconds readingTime);

} // namespace quorvel
