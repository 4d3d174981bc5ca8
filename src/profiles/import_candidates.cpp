/*
 * Finds existing Claude data on disk and offers what no profile uses yet. Discovery looks at the
 * default Desktop folder first, then at its "Claude-" siblings in sorted order, and pairs each
 * with a Code folder. The store then filters that list against its profiles and the dismissed
 * imports, so each call reflects the disk as it is now.
 */
#include "platform/file_ops.h"
#include "profiles/app_paths.h"
#include "profiles/profile_store.h"

#include <QDir>

#include <algorithm>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// The Claude Code folder that goes with a "Claude-<suffix>" Desktop folder, when the user made one.
QString codeFolderFor(const QString& suffix) {
    const QString own = paths::homeURL() + u"/.claude-"_s + suffix.toLower();
    // Several candidates can therefore share the default Code folder.
    return files::exists(own) ? own : paths::claudeCodeDefaultURL();
}

// Entry names in code-point order; UTF-8 bytes sort that way, UTF-16 units do not beyond the basic plane.
QStringList entryNamesByCodePoint(const QString& folder) {
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    // For example, U+FF21 starts with byte EF and U+1F600 with F0, so U+FF21 comes first; in
    // UTF-16 the surrogate D83D would sort before FF21.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    return names;
}

} // namespace

bool ProfileStore::isClaudeDataFolder(const QString& folder) {
    // One marker is enough; a folder with none of them, such as an empty one, is not offered.
    for (const QString& marker : {u"Local State"_s, u"Preferences"_s, u"Cookies"_s, u"config.json"_s})
        if (files::exists(folder + u'/' + marker))
            return true;
    return false;
}

QList<ImportCandidate> ProfileStore::discoverImportCandidates() {
    QList<ImportCandidate> found;
    if (isClaudeDataFolder(paths::claudeDesktopDefaultURL()))
        found.append({u"Default"_s, paths::claudeDesktopDefaultURL(), paths::claudeCodeDefaultURL()});

    const QString support = paths::appSupportURL();
    for (const QString& name : entryNamesByCodePoint(support)) {
        if (!name.startsWith(u"Claude-"_s) || name.endsWith(u"-3p"_s))
            continue;
        const QString desktopDir = support + u'/' + name;
        if (!isClaudeDataFolder(desktopDir))
            continue;
        // "Claude-" is 7 characters long, so "Claude-Work" gives the name "Work" and, where it
        // exists, the Code folder ".claude-work" in the home folder.
        const QString suffix = name.mid(7);
        found.append({suffix, desktopDir, codeFolderFor(suffix)});
    }
    return found;
}

QList<ImportCandidate> ProfileStore::importCandidates() const {
    QSet<QString> taken;
    // Profiles are compared by folder key, dismissals by the path as discovery spells it. Only the
    // Desktop folder counts, so a shared Code folder does not hide a candidate.
    for (const Profile& profile : m_profiles)
        taken.insert(files::folderKey(profile.desktopDir));
    QList<ImportCandidate> open = discoverImportCandidates();
    open.removeIf([&](const ImportCandidate& candidate) {
        return taken.contains(files::folderKey(candidate.desktopDir)) ||
               m_dismissedImports.contains(candidate.desktopDir);
    });
    return open;
}

} // namespace quorvel
