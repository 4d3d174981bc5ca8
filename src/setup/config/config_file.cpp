/*
 * Describes each editable config file as a plain value whose location is a function, so one
 * description gives the path in any profile, including the target of a copy.
 */
#include "setup/config/config_file.h"

#include "platform/file_ops.h"

namespace quorvel {
namespace {

// The lambda keeps its own copy of name, because it lives on in the returned ConfigFile after this
// call ends.
std::function<QString(const Profile&)> inCodeDir(const QString& name) {
    return [name](const Profile& profile) { return files::joinPath(profile.codeDir, name); };
}

} // namespace

ConfigFile ConfigFile::claudeMd() {
    return ConfigFile{
        QStringLiteral("CLAUDE.md"),
        QStringLiteral("Your global instructions: Claude Code reads this in every session of this profile."),
        false,
        inCodeDir(QStringLiteral("CLAUDE.md")),
    };
}

ConfigFile ConfigFile::settings() {
    return ConfigFile{
        QStringLiteral("settings.json"),
        QStringLiteral("Permissions, hooks, model and other Claude Code settings for this profile. Must stay valid "
                       "JSON."),
        true,
        inCodeDir(QStringLiteral("settings.json")),
    };
}

} // namespace quorvel
