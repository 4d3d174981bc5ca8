#include "runtime/engine/engine.h"

#include "platform/background.h"
#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/preferences_domain.h"
#include "platform/prompter.h"
#include "platform/workspace.h"
#include "profiles/app_settings.h"
#include "profiles/failure_text.h"
#include "profiles/profile_store.h"
#include "runtime/app_copy/app_copy_upkeep.h"
#include "runtime/app_copy/runtime_manager.h"
#include "runtime/claude/claude_locator.h"
#include "runtime/claude/compat.h"
#include "runtime/claude/process_inspection.h"
#include "runtime/claude/versions.h"
#include "runtime/dock/dock_restart.h"
#include "runtime/engine/data_folder.h"
#include "runtime/shell/profile_variables.h"
#include "runtime/shell/shell_script.h"

#include <QUrl>

namespace quorvel {
namespace {

const QString explainedPermissionPromptsKey = QStringLiteral("explainedPermissionPrompts");
const QString supportAddress = QStringLiteral("support@quorvel.app");

AlertRequest permissionExplanation() {
    AlertRequest request;
    request.message = QStringLiteral("macOS may ask for permission the first time");
    request.informativeText =
        QStringLiteral("Each profile runs from its own copy of the app, so macOS treats it as a separate app. The "
                       "first time you open a profile it may ask to:\n\n"
                       "• let it use “Claude Safe Storage” in your Keychain (where the app keeps its encryption key)\n"
                       "• access data from other apps, or use the microphone or notifications\n\n"
                       "This is normal. Choose “Always Allow” so it only asks once per profile. Quorvel does not send "
                       "your passwords, Keychain items or chats anywhere. If you decline, the profile simply asks you "
                       "to sign in again; nothing is lost.");
    request.buttons = {QStringLiteral("Open Profile"), QStringLiteral("Cancel")};
    request.defaultButton = 0;
    request.cancelButton = 1;
    return request;
}

// The download page as the notice names it: host and path, without the scheme.
QString downloadAddress() {
    const QUrl url(QString::fromLatin1(claudeDownloadURL));
    return url.host() + url.path();
}

std::optional<QString> recordedIconKey(const Profile& profile) {
    const std::optional<RuntimeManager::Meta> meta = RuntimeManager::readMeta(profile);
    return meta ? meta->iconKey : std::nullopt;
}

// What a launch starts: the bundle, and what of our environment the profile's process inherits.
struct LaunchPlan {
    QString bundle;
    InheritedEnvironment inherited;
};

QString closedNotice(const QString& name) {
    const QString start = u'“' + name + QStringLiteral("” closed right after starting. ");
    const std::optional<QString> installed = Compat::installedVersion();
    const int order = installed ? compareVersions(*installed, Compat::testedVersion) : 0;
    if (order < 0)
        return start +
               QStringLiteral("Your Claude is older than the version Quorvel supports: update Claude to the latest "
                              "version.");
    if (order > 0)
        return start + QStringLiteral("Claude was updated to a version Quorvel hasn't been tested with, which can "
                                      "break profiles until a Quorvel update is released.");
    return start + QStringLiteral("Try opening it again; if it keeps closing, write to ") + supportAddress + u'.';
}

// Brings the profile's Claude to the front when it runs; false when it does not.
bool bringToFront(const RunningMap& running, Workspace& workspace, const QUuid& id) {
    const auto app = running.constFind(id);
    if (app == running.cend() || workspace.isTerminated(*app))
        return false;
    workspace.activate(*app);
    return true;
}

} // namespace

void Engine::open(const Profile& profile) {
    if (bringToFront(m_running, m_workspace, profile.id))
        return;
    if (m_pending.contains(profile.id))
        return;
    if (m_opensHeld) {
        setPending(m_pending + ProfileIdSet{profile.id});
        m_heldOpens.append(profile.id);
        return;
    }
    if (!m_defaults.boolValue(explainedPermissionPromptsKey)) {
        // The alert's loop goes on delivering events, among them more opens. One alert answers for them all: each
        // waits, pending, and goes on when it is confirmed; a second open of a waiting profile finds it pending.
        setPending(m_pending + ProfileIdSet{profile.id});
        m_waitingForExplanation.append(profile);
        if (m_waitingForExplanation.size() > 1)
            return;
        const bool confirmed = explainPermissionPrompts();
        const QList<Profile> waiting = std::exchange(m_waitingForExplanation, {});
        for (const Profile& waiter : waiting)
            removePending(waiter.id);
        if (!confirmed)
            return;
        for (const Profile& waiter : waiting)
            openExplained(waiter);
        return;
    }
    openExplained(profile);
}

void Engine::holdOpens() {
    m_opensHeld = true;
}

void Engine::releaseOpens() {
    m_opensHeld = false;
    for (const QUuid& id : std::exchange(m_heldOpens, {})) {
        removePending(id);
        if (const std::optional<Profile> profile = m_store.profile(id))
            open(*profile);
    }
}

void Engine::openExplained(const Profile& profile) {
    // A profile that started while it waited for the explanation is only brought to the front.
    if (bringToFront(m_running, m_workspace, profile.id))
        return;
    if (m_rebuilding.contains(profile.id)) {
        setNotice(QStringLiteral("Updating “") + profile.name +
                  QStringLiteral("” for the Dock. Try again in a few seconds."));
        return;
    }
    if (refuseWhileCopied(profile))
        return;
    const std::optional<QString> claude = claudeAppURL();
    if (!claude) {
        setNotice(QStringLiteral("Claude.app isn't installed. Download it from ") + downloadAddress() + u'.');
        return;
    }
    if (const std::optional<QString> conflict =
            m_store.folderConflict(profile.desktopDir, profile.codeDir, profile.id)) {
        setNotice(QStringLiteral("Not opened: ") + *conflict);
        return;
    }
    setPending(m_pending + ProfileIdSet{profile.id});
    QTimer::singleShot(0, this, [this, profile, claudeApp = *claude] { launch(profile, claudeApp); });
}

bool Engine::explainPermissionPrompts() {
    if (m_prompter.ask(permissionExplanation()) != 0)
        return false;
    try {
        m_defaults.setBool(explainedPermissionPromptsKey, true);
    } catch (const Error&) {
        // Not remembered: the explanation comes again at the next open, which costs the user one more click.
    }
    return true;
}

void Engine::launch(const Profile& asked, const QString& claudeApp) {
    // The profile as stored now, not as it was when the open was asked for: a variable removed since never reaches the
    // Claude started.
    const Profile profile = m_store.profile(asked.id).value_or(asked);
    try {
        files::createFolders(profile.desktopDir);
        files::createFolders(profile.codeDir);
    } catch (const Error& error) {
        launchFailed(profile, failureText(error));
        return;
    }
    const std::optional<QString> oldIconKey = recordedIconKey(profile);
    const bool ownCopy = m_settings.useProfileIcons();
    // Taken here, on the main thread: the task sees the profiles and our environment as they were when asked.
    const QList<Profile> profiles = m_store.profiles();
    const QMap<QString, QString> ours = ownEnvironment();
    // Building the copy takes a while, and giving the session's PATH back may wait for the login shell.
    runInBackground(
        this,
        [profile, claudeApp, ownCopy, profiles, ours, stillFor = m_timings.claudeStillFor] {
            LaunchPlan plan;
            // Made, as the periodic check makes copies, only from a Claude that no update is writing right now.
            plan.bundle = ownCopy ? RuntimeManager::prepareLaunch(profile, claudeApp, stillFor) : claudeApp;
            plan.inherited = inheritedEnvironment(ours, profiles);
            return plan;
        },
        [this, profile, oldIconKey](const LaunchPlan& plan) {
            startProcess(profile, plan.bundle, plan.inherited, oldIconKey);
        },
        [this, profile](const QString& message) { launchFailed(profile, message); });
}

void Engine::startProcess(const Profile& profile, const QString& bundle, const InheritedEnvironment& inherited,
                          const std::optional<QString>& oldIconKey) {
    OpenConfiguration configuration;
    configuration.arguments = {QString::fromLatin1(dataFolderFlag) + profile.desktopDir};
    configuration.environment = inherited.restored;
    configuration.environment.insert(profile.environment());
    // The record a copy's launch script exports, for a Claude started without one too: a Quorvel started from inside
    // it then knows which of its variables are the profile's, whatever the profile is called by then.
    const QString record = QString::fromLatin1(profileVariablesKey);
    configuration.environment.insert(record, exportedVariables(profile).value(record));
    configuration.clearedVariables = inherited.cleared;
    RunningApplication app;
    try {
        app = m_workspace.openApplication(bundle, configuration);
    } catch (const Error& error) {
        launchFailed(profile, failureText(error));
        return;
    }
    m_lastClaudePid = app.processIdentifier;
    if (recordedIconKey(profile) != oldIconKey)
        restartDock();
    refresh();
    QTimer::singleShot(m_timings.verifyDelay, this, [this, app, profile] { verifyLaunch(app, profile); });
    removePending(profile.id);
}

void Engine::launchFailed(const Profile& profile, const QString& description) {
    setNotice(QStringLiteral("Couldn't open “") + profile.name + QStringLiteral("”: ") + description);
    removePending(profile.id);
}

void Engine::verifyLaunch(const RunningApplication& app, const Profile& profile) {
    if (m_workspace.isTerminated(app)) {
        setNotice(closedNotice(profile.name));
        return;
    }
    const std::optional<ProcessArgsAndEnv> live = processArgsAndEnv(app.processIdentifier);
    const std::optional<QString> folder = live ? dataFolderArgument(live->args) : std::nullopt;
    if (!folder || !sameFolder(*folder, profile.desktopDir)) {
        setNotice(QStringLiteral("⚠️ “") + profile.name +
                  QStringLiteral("” started without its own data folder. Quit it and use Verify Isolation."));
        return;
    }
    const std::optional<ProcessArgsAndEnv> again = processArgsAndEnv(app.processIdentifier);
    const QString configKey = QStringLiteral("CLAUDE_CONFIG_DIR");
    if (!again || !again->env.contains(configKey) || !sameFolder(again->env.value(configKey), profile.codeDir)) {
        setNotice(QStringLiteral("⚠️ “") + profile.name +
                  QStringLiteral("” did not receive its Claude Code folder, so its Code tab may share ~/.claude. Open "
                                 "Claude Code from Quorvel's Terminal button instead, or run Verify Isolation."));
    }
}

} // namespace quorvel
