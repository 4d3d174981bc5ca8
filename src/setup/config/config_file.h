#pragma once

#include "profiles/profile.h"

#include <QString>

#include <functional>

namespace quorvel {

// One of the text files of a profile's Claude Code folder that the setup window edits whole.
struct ConfigFile {
    QString title;                                   // shown in the header and in the replace question
    QString hint;                                    // one line of explanation under the header
    bool isJSON = false;                             // the text must be a JSON object before it is saved
    std::function<QString(const Profile&)> location; // where the file lives for any profile

    // The global instructions, "CLAUDE.md".
    static ConfigFile claudeMd();
    // Claude Code's settings, "settings.json".
    static ConfigFile settings();
};

} // namespace quorvel
