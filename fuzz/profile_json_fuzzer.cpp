#include "platform/json.h"
#include "profiles/profile_json.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

using namespace quorvel;

namespace {

QByteArray written(const ProfileFileContent& content) {
    QJsonArray profiles;
    for (const Profile& profile : content.profiles)
        profiles.append(profileToJson(profile));
    QStringList dismissed(content.dismissedImports.cbegin(), content.dismissedImports.cend());
    dismissed.sort();
    return json::prettyText(QJsonObject{
        {QStringLiteral("version"), 1},
        {QStringLiteral("profiles"), profiles},
        {QStringLiteral("dismissedImports"), QJsonArray::fromStringList(dismissed)},
        {QStringLiteral("removedProfiles"), removedProfilesToJson(content.removedProfiles)},
    });
}

} // namespace

// The profile file may have been edited by hand or written by another copy of the app. A file that reads must
// read back the same after it is written again, or a save would change what the user had.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    ProfileFileContent content;
    try {
        content = profileFileFromJson(text, 0);
    } catch (const json::DecodeError&) {
        return 0;
    }
    const ProfileFileContent again = profileFileFromJson(written(content), 0);
    if (again.profiles != content.profiles || again.dismissedImports != content.dismissedImports ||
        again.removedProfiles != content.removedProfiles)
        __builtin_trap();
    return 0;
}
