#pragma once

#include "profiles/profile.h"

#include <QString>
#include <QUuid>

// Edits of a profile's environment that the profile page makes, on a profile value.
namespace quorvel::profile_edits {

// The git identity, each field written to two variables.
inline constexpr char gitAuthorName[] = "GIT_AUTHOR_NAME";
inline constexpr char gitCommitterName[] = "GIT_COMMITTER_NAME";
inline constexpr char gitAuthorEmail[] = "GIT_AUTHOR_EMAIL";
inline constexpr char gitCommitterEmail[] = "GIT_COMMITTER_EMAIL";

// The value of the first variable whose key is exactly the name; empty when there is none.
QString envValue(const Profile& profile, const QString& name);

// Drops every variable with either key, keeping the others in order, then appends both with the text (as typed,
// not trimmed) unless it is empty.
void setGitIdentity(Profile& profile, const QString& firstKey, const QString& secondKey, const QString& text);

// Drops every variable with the id, keeping the others in order.
void removeEnvVar(Profile& profile, const QUuid& id);

} // namespace quorvel::profile_edits
