/*
 * Compares a profile's stored folders with those of the store's other profiles, looks through its
 * plugin list and, when the running map holds an entry for it, compares the folders its live
 * process was started with against the stored ones. The checks share no state, and a failing one
 * does not stop those after it, so the list keeps its order: folder lines first, live lines last.
 * Paths are compared by their folder keys or through the file helpers, and the short "~" form
 * serves the shown text alone.
 */
#include "runtime/engine/isolation_check.h"

#include "platform/file_ops.h"
#include "profiles/app_paths.h"
#include "profiles/app_settings.h"
#include "profiles/profile_store.h"
#include "runtime/app_copy/runtime_manager.h"
#include "runtime/claude/process_inspection.h"
#include "runtime/engine/data_folder.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorvel::IsolationCheck {
namespace {

Item line(bool ok, const QString& title, const QString& detail) {
    // The id is new on each call, so the same check has another id after the next run; the title
    // is what stays the same between runs.
    return Item{QUuid::createUuid(), ok, title, detail};
}

// The path with the home folder written "~".
QString homeForm(const QString& path) {
    QString home = paths::homeURL();
    // With the trailing slash gone, the cut leaves the separator in place: for the home
    // "/home/me/", the path "/home/me/x" becomes "~/x" and not "~x".
    while (home.size() > 1 && home.endsWith(u'/'))
        home.chop(1);
    return path.startsWith(home) ? u'~' + path.mid(home.size()) : path;
}

bool isInside(const QString& path, const QString& folder) {
    // The added slash keeps siblings apart: "/p/work2" starts with "/p/work" but not with
    // "/p/work/". A folder is not inside itself either, so two equal folders do not count as
    // nested.
    return files::folderKey(path).startsWith(files::folderKey(folder) + u'/');
}

Item uniqueFolders(const Profile& profile, const ProfileStore& store) {
    const QString title = QStringLiteral("Folders are unique");
    // A conflict comes back as finished text and becomes the detail unchanged; no value means the
    // check passed.
    if (const std::optional<QString> conflict = store.folderConflict(profile.desktopDir, profile.codeDir, profile.id))
        return line(false, title, *conflict);
    return line(true, title, QStringLiteral("No other profile uses either folder."));
}

Item notNested(const Profile& profile, const ProfileStore& store) {
    const QString title = QStringLiteral("Folders are not nested");
    for (const Profile& other : store.profiles()) {
        // The profile's own entry must be skipped: otherwise a Claude Code folder kept inside the
        // same profile's desktop folder would fail the check.
        if (other.id == profile.id)
            continue;
        // Four pairs per other profile, looked at in one direction: a folder of another profile
        // lying inside this one shows up when that other profile is checked. The first hit ends
        // the search, so one name is reported.
        for (const QString& folder : {other.desktopDir, other.codeDir}) {
            if (isInside(profile.desktopDir, folder) || isInside(profile.codeDir, folder))
                return line(false, title, QStringLiteral("Inside “") + other.name + QStringLiteral("”'s folder."));
        }
    }
    return line(true, title, QStringLiteral("Neither folder sits inside another profile's."));
}

Item desktopWritable(const Profile& profile) {
    // A folder that does not exist yet passes. It needs its own test because QFileInfo calls a
    // missing path not writable.
    const bool writable = !files::exists(profile.desktopDir) || QFileInfo(profile.desktopDir).isWritable();
    return line(writable, QStringLiteral("Desktop folder writable"), homeForm(profile.desktopDir));
}

// Every string "installPath" of Claude Code's plugin list; none when the file is missing or not of that shape.
std::optional<QStringList> pluginPaths(const QString& codeDir) {
    const std::optional<QByteArray> content =
        files::readAll(codeDir + QStringLiteral("/plugins/installed_plugins.json"), files::readLimit::json);
    if (!content)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*content, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue plugins = document.object().value(QStringLiteral("plugins"));
    if (!plugins.isObject())
        return std::nullopt;
    QStringList found;
    const QJsonObject members = plugins.toObject();
    for (auto member = members.begin(); member != members.end(); ++member) {
        // One member of the wrong shape discards the whole result, including the paths already
        // found, so the caller never counts a partly read list.
        if (!member->isArray())
            return std::nullopt;
        for (const QJsonValue& entry : member->toArray()) {
            if (!entry.isObject())
                return std::nullopt;
            const QJsonValue path = entry.toObject().value(QStringLiteral("installPath"));
            // An entry without a string here is merely passed over and is missing from the
            // caller's count.
            if (path.isString())
                found.append(path.toString());
        }
    }
    return found;
}

Item pluginsInside(const Profile& profile) {
    const QString title = QStringLiteral("Plugins live inside this profile");
    const std::optional<QStringList> paths = pluginPaths(profile.codeDir);
    // An empty list is not this case: it goes on to the end and passes with "0 plugin path(s)
    // checked."
    if (!paths)
        return line(true, title, QStringLiteral("No plugins installed."));
    QStringList outside;
    for (const QString& path : *paths) {
        if (!isInside(path, profile.codeDir))
            outside.append(path);
    }
    // The number covers each path outside, the example just the first: with three paths, two of
    // them outside, the text says 2 and shows one.
    if (!outside.isEmpty())
        return line(false, title,
                    QString::number(outside.size()) + QStringLiteral(" plugin(s) point elsewhere, e.g. ") +
                        homeForm(outside.first()) + QStringLiteral(". Use Copy Plugins to fix."));
    return line(true, title, QString::number(paths->size()) + QStringLiteral(" plugin path(s) checked."));
}

QList<Item> liveProcess(const Profile& profile, const RunningApplication& app, bool useProfileIcons) {
    QList<Item> items;
    const QString dataTitle = QStringLiteral("Running with its own data folder");
    const std::optional<ProcessArgsAndEnv> live = processArgsAndEnv(app.processIdentifier);
    // Arguments that cannot be read and arguments without the flag end in the same failing line.
    if (const std::optional<QString> folder = live ? dataFolderArgument(live->args) : std::nullopt)
        items.append(line(sameFolder(*folder, profile.desktopDir), dataTitle, homeForm(*folder)));
    else
        items.append(line(false, dataTitle, QStringLiteral("No --user-data-dir on the running process.")));

    const QString codeTitle = QStringLiteral("Running with its own Claude Code folder");
    const QString configKey = QStringLiteral("CLAUDE_CONFIG_DIR");
    // A second reading, separate from the one above: a process that ends between the two can pass
    // the first line and fail this one.
    const std::optional<ProcessArgsAndEnv> again = processArgsAndEnv(app.processIdentifier);
    if (again && again->env.contains(configKey)) {
        const QString folder = again->env.value(configKey);
        items.append(line(sameFolder(folder, profile.codeDir), codeTitle, homeForm(folder)));
    } else {
        items.append(line(false, codeTitle, QStringLiteral("CLAUDE_CONFIG_DIR is not set on the running process.")));
    }

    // With the setting off the line is left out, not passed. With it on, an app without a known
    // bundle path fails.
    if (useProfileIcons) {
        const QString title = QStringLiteral("Own app copy and Dock icon");
        // The system names the running bundle with every link resolved.
        if (app.bundleURL && files::liesInside(*app.bundleURL, RuntimeManager::copyFolder(profile)))
            items.append(line(true, title, QStringLiteral("Runs from its own Claude copy.")));
        else
            items.append(line(false, title,
                              QStringLiteral("Running from the shared Claude.app. Quit and reopen from "
                                             "Quorvel.")));
    }
    return items;
}

} // namespace

QList<Item> run(const Profile& profile, const ProfileStore& store, const RunningMap& running, bool useProfileIcons) {
    QList<Item> items{uniqueFolders(profile, store), notNested(profile, store), desktopWritable(profile),
                      pluginsInside(profile)};
    const auto app = running.constFind(profile.id);
    // The map is taken as given: if the process has ended since the map was filled, the live lines
    // are still made, and the folder lines fail because its arguments are gone. A profile not in
    // the map gets a passing line, since not running is no fault.
    if (app != running.cend())
        items.append(liveProcess(profile, *app, useProfileIcons));
    else
        items.append(line(true, QStringLiteral("Live process"),
                          QStringLiteral("Not running. Open it, then verify again to check the live process.")));
    return items;
}

QList<Item> run(const Profile& profile) {
    return run(profile, ProfileStore::shared(), Engine::shared().running(), AppSettings::shared().useProfileIcons());
}

} // namespace quorvel::IsolationCheck
