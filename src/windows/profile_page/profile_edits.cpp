/*
 * Works on a profile value in memory only; the caller has to save the result.
 */
#include "windows/profile_page/profile_edits.h"

namespace quorvel::profile_edits {

QString envValue(const Profile& profile, const QString& name) {
    for (const EnvVar& var : profile.env) {
        if (var.key == name)
            return var.value;
    }
    return {};
}

void setGitIdentity(Profile& profile, const QString& firstKey, const QString& secondKey, const QString& text) {
    // Clearing both keys first keeps repeated calls from piling up duplicates. The pair moves to
    // the end: first, A, second, B becomes A, B, first, second.
    profile.env.removeIf([&](const EnvVar& var) { return var.key == firstKey || var.key == secondKey; });
    if (text.isEmpty())
        return;
    profile.env.append(EnvVar{.key = firstKey, .value = text});
    profile.env.append(EnvVar{.key = secondKey, .value = text});
}

void removeEnvVar(Profile& profile, const QUuid& id) {
    profile.env.removeIf([&](const EnvVar& var) { return var.id == id; });
}

} // namespace quorvel::profile_edits
