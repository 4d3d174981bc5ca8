#pragma once

#include <QString>

namespace quorvel {

struct Profile;

struct PluginCopyResult {
    int plugins = 0;
    int marketplaces = 0;
    QString message;
};

// Copies the Claude Code plugins (the "plugins" folder's cache, marketplaces and their two lists) into a profile
// that has none installed, with the source's Code folder path rewritten to the target's, then merges the plugin
// switches of "settings.json". Never fails: the message says what happened, and the counts are 0 unless it copied.
PluginCopyResult copyPlugins(const Profile& source, const Profile& target);

// Adds to the target's "settings.json" the entries of "enabledPlugins" and "extraKnownMarketplaces" that only the
// source has; an entry the target has keeps its value, so a plugin switched off stays off. A target file that is
// not a JSON object, or holds a number that would not be written back with its value, is left untouched, so none of
// its content is lost.
void mergePluginSettings(const Profile& source, const Profile& target);

// In the two plugin lists below a Claude Code folder, every occurrence of the old folder's path becomes the
// folder's own, so absolute paths follow the copy. A list that is missing or not UTF-8 text stays as it is.
void rewritePluginFiles(const QString& codeDir, const QString& oldCodeDir);

} // namespace quorvel
