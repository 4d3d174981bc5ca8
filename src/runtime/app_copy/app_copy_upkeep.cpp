#include "runtime/app_copy/app_copy_upkeep.h"

#include "platform/app_bundle.h"
#include "platform/background.h"
#include "platform/data_copy.h"
#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/property_list.h"
#include "profiles/failure_text.h"
#include "profiles/profile.h"
#include "profiles/profile_store.h"
#include "runtime/claude/claude_locator.h"
#include "runtime/dock/dock_pinning.h"
#include "runtime/dock/dock_restart.h"
#include "runtime/app_copy/launcher_app.h"
#include "runtime/app_copy/runtime_manager.h"
#include "runtime/claude/versions.h"

#include <QRegularExpression>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorvel::RuntimeManager {
namespace {

bool isCurrent(const std::optional<Meta>& meta) {
    return meta && meta->shape == currentShape;
}

bool isOlderThanInstalled(const Profile& profile, const QString& installedApp) {
    const std::optional<QString> copyVersion = appVersion(copyAppPath(profile));
    const std::optional<QString> installedVersion = appVersion(installedApp);
    return copyVersion && installedVersion && compareVersions(*copyVersion, *installedVersion) < 0;
}

std::optional<QString> recordedIconKey(const Profile& profile) {
    const std::optional<Meta> meta = readMeta(profile);
    return meta ? meta->iconKey : std::nullopt;
}

// Whether the copy can be started at all: a copy whose folder an earlier version of this app was deleting when it
// was ended lacks its property list or its programs, and only a new build mends it.
bool isStartable(const QString& copy) {
    const std::optional<QVariantMap> info = plist::readDictionary(copy + QStringLiteral("/Contents/Info.plist"));
    if (!info)
        return false;
    const QVariant executable = info->value(QStringLiteral("CFBundleExecutable"));
    if (executable.typeId() != QMetaType::QString || !bundle::isSafeFileName(executable.toString()))
        return false;
    const QString macOS = copy + QStringLiteral("/Contents/MacOS/");
    if (!files::isExecutableFile(macOS + executable.toString()))
        return false;
    if (executable.toString() != QLatin1String(launchScriptName))
        return true;
    const std::optional<QString> program = launchedProgram(macOS + executable.toString());
    return program && files::isExecutableFile(macOS + *program);
}

void refreshIconHeld(const Profile& profile) {
    const QString copy = copyAppPath(profile);
    applyNameAndIcon(profile, copy, claudeAppURL());
    sign(copy);
    const std::optional<Meta> meta = readMeta(profile);
    writeMeta(profile, meta ? meta->source : std::nullopt);
}

// Decided while no other job can change the copy: a build that ran while this waited may have done the work.
void ensureHeld(const Profile& profile, const QString& installedApp, const CopyLock& lock,
                std::chrono::milliseconds stillFor) {
    const QString copy = copyAppPath(profile);
    try {
        if (!files::exists(copy, files::Links::DoNotFollow) || needsRebuild(profile) ||
            isOutdated(profile, installedApp))
            build(profile, installedApp, lock, stillFor);
        else if (needsRefresh(profile))
            refreshIconHeld(profile);
    } catch (const Error& error) {
        // A file deep inside the copy, or its staging name, means nothing to the user: the copy does.
        throw Error(error.code(), failureText(error, copy));
    }
}

QString preparedCopy(const Profile& profile) {
    const QString copy = copyAppPath(profile);
    if (!files::exists(copy))
        throw Error(2, QStringLiteral("Could not prepare Claude for ") + profile.name + u'.');
    return copy;
}

} // namespace

std::optional<QString> launchedProgram(const QString& script) {
    const std::optional<QString> text = files::readText(script, files::readLimit::text);
    if (!text)
        return std::nullopt;
    static const QRegularExpression execLine(QStringLiteral("^exec \"\\$DIR/([^\"/]+)\""),
                                             QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = execLine.match(*text);
    return match.hasMatch() ? std::optional(match.captured(1)) : std::nullopt;
}

QString ensureRuntime(const Profile& profile, const QString& installedApp, bool running,
                      std::chrono::milliseconds stillFor) {
    if (!running) {
        const CopyLock lock(profile, true);
        ensureHeld(profile, installedApp, lock, stillFor);
    }
    return preparedCopy(profile);
}

QString prepareLaunch(const Profile& profile, const QString& installedApp, std::chrono::milliseconds stillFor) {
    const CopyLock lock(profile, true);
    ensureHeld(profile, installedApp, lock, stillFor);
    // The launch script sources it: written here from the profile being opened, whatever a job before left in it.
    writeProfileConfig(profile);
    return preparedCopy(profile);
}

bool needsRebuild(const Profile& profile) {
    const QString copy = copyAppPath(profile);
    if (!files::exists(copy, files::Links::DoNotFollow))
        return false;
    const std::optional<Meta> meta = readMeta(profile);
    // A record without the stamp of the Claude it was made from cannot tell whether the copy is of one Claude, or
    // was made while Claude was being updated: one build settles it for good.
    return !isCurrent(meta) || !meta->source || !isStartable(copy);
}

bool needsRefresh(const Profile& profile) {
    if (!files::exists(copyAppPath(profile)) || needsRebuild(profile))
        return false;
    const std::optional<Meta> meta = readMeta(profile);
    return meta->name != appName(profile) || meta->iconKey != iconKey(profile);
}

bool isOutdated(const Profile& profile, const QString& installedApp) {
    return isOutdated(profile, installedApp, appStamp(installedApp));
}

bool isOutdated(const Profile& profile, const QString& installedApp, const QString& installedStamp) {
    const std::optional<Meta> meta = readMeta(profile);
    if (meta && meta->source)
        return !installedStamp.isEmpty() && *meta->source != installedStamp;
    return isOlderThanInstalled(profile, installedApp);
}

bool rebuild(const Profile& profile, const QString& installedApp) {
    const QString copy = copyAppPath(profile);
    const bool wasPinned = isPinnedInDock(copy);
    bool built = true;
    try {
        build(profile, installedApp);
    } catch (const Error&) {
        built = false;
    }
    if (wasPinned) {
        if (isPinnedInDock(copy))
            restartDock();
        else
            pinToDock(copy, appName(profile), copyBundleIdentifier(profile));
    }
    return built;
}

void refreshIcon(const Profile& profile) {
    const CopyLock lock(profile, false);
    refreshIconHeld(profile);
}

void applyEdits(const Profile& profile, bool running, QObject* context,
                std::function<void(const QString& launcherError, const QString& menuEntryError)> done,
                ProfileStore& store) {
    const std::optional<QString> keyBefore = recordedIconKey(profile);
    const QString newLauncher = launcherPath(profile);
    const std::optional<QString> oldLauncher = findLauncher(profile);
    // A tile whose launcher is gone still stands for it: the launcher is written again, so the tile opens something.
    const bool launcherPinned = !launcherTiles(profile).isEmpty();
    const bool launcherWanted = oldLauncher || launcherPinned;
    // A rename moves the launcher to a new file name; its tile must follow it rather than point at the old one.
    const bool oldLauncherPinned = oldLauncher && *oldLauncher != newLauncher && isPinnedInDock(*oldLauncher);

    auto launcherError = std::make_shared<QString>();
    auto menuEntryError = std::make_shared<QString>();
    auto work = [profile, running, launcherWanted, launcherError, menuEntryError] {
        if (!running && needsRefresh(profile)) {
            try {
                refreshIcon(profile);
            } catch (const Error&) {
            }
        }
        if (launcherWanted) {
            try {
                *menuEntryError = createLauncher(profile).menuEntryError.value_or(QString());
            } catch (const Error& error) {
                *launcherError = error.message();
            }
        }
    };
    auto finish = [profile, launcherPinned, oldLauncher, oldLauncherPinned, keyBefore, launcherError, menuEntryError,
                   done = std::move(done), &store] {
        // Moving the launcher's tile and updating the labels share one write, so the Dock restarts once for both.
        const QString launcher = launcherPath(profile);
        const bool restarted =
            oldLauncherPinned && files::exists(launcher)
                ? replaceDockPinAndRefreshLabels(*oldLauncher, launcher, appName(profile), store.profiles())
                : refreshDockLabels(store.profiles());
        const std::optional<QString> keyAfter = recordedIconKey(profile);
        const bool iconChanged = keyBefore != keyAfter;
        const bool restartWanted = launcherPinned || (iconChanged && isPinnedInDock(copyAppPath(profile)));
        // A write above that took already restarted the Dock after the copy was sealed; one restart is enough.
        if (restartWanted && !restarted)
            restartDock();
        if (done)
            done(*launcherError, *menuEntryError);
    };
    runInBackgroundThenAlways(context, std::move(work), std::move(finish));
}

void removeRuntime(const Profile& profile) {
    files::tryRemoveDataCopy(copyFolder(profile));
}

} // namespace quorvel::RuntimeManager
