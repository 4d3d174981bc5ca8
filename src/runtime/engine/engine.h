#pragma once

#include "platform/running_application.h"
#include "profiles/profile.h"
#include "runtime/engine/engine_timings.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <optional>

namespace quorvel {

class AppSettings;
class Clock;
class CopyRunner;
class PreferencesDomain;
class ProfileStore;
class Prompter;
class Workspace;
struct InheritedEnvironment;

// The Claude instance that runs each profile, by profile id.
using RunningMap = QMap<QUuid, RunningApplication>;
using ProfileIdSet = QSet<QUuid>;

// The one object that knows which profiles run. It watches the running applications, maps every Claude process
// and every profile app copy to its profile, reopens copies that run without their data folder, keeps the copies
// in step with the installed Claude, and opens, quits and restarts profiles. Its operations raise nothing: what
// the user must know goes to `notice`. Everything runs on the main thread.
class Engine final : public QObject {
    Q_OBJECT
    Q_PROPERTY(quorvel::RunningMap running READ running NOTIFY runningChanged)
    Q_PROPERTY(quorvel::ProfileIdSet pending READ pending NOTIFY pendingChanged)
    Q_PROPERTY(QUuid activeID READ activeID NOTIFY activeIDChanged)
    Q_PROPERTY(QString notice READ notice WRITE setNotice NOTIFY noticeChanged)
    Q_PROPERTY(quorvel::ProfileIdSet outdated READ outdated NOTIFY outdatedChanged)

public:
    // The app's engine over the shared store, settings, workspace, user defaults, prompter and copy runner. Needs
    // the application object.
    static Engine& shared();

    // A profile whose folders the copy runner's copy moves or reads is not opened until that copy has finished.
    Engine(ProfileStore& store, AppSettings& settings, Workspace& workspace, PreferencesDomain& defaults,
           Prompter& prompter, Clock& clock, CopyRunner& copies, EngineTimings timings = {}, QObject* parent = nullptr);
    ~Engine() override;

    // Published state.
    RunningMap running() const { return m_running; }
    ProfileIdSet pending() const { return m_pending; }
    // The profile of the frontmost Claude instance; null when that instance belongs to no profile.
    QUuid activeID() const { return m_activeID; }
    // The one-line message to the user; empty when there is none. Any view may set or clear it.
    QString notice() const { return m_notice; }
    void setNotice(const QString& notice);
    // Profiles whose app copy is older than the installed Claude while they run or are being opened.
    ProfileIdSet outdated() const { return m_outdated; }

    // Unpublished state, for the parts that route links and for tests.
    qint64 tick() const { return m_tick; }
    std::optional<qint32> lastClaudePid() const { return m_lastClaudePid; }
    ProfileIdSet rebuilding() const { return m_rebuilding; }
    // How many checks of the app copies against the installed Claude have been made.
    qint64 copyChecks() const { return m_copyChecks; }

    // Once, at start-up: watches the workspace, starts the repeating refresh, writes the shell commands and Dock
    // labels, opens the profiles marked to open at start and claims the "claude" links when the switch is on.
    void start();
    // Re-reads the running applications and publishes what changed. Synchronous.
    void refresh();
    // A refresh on the next turn of the event loop; however many calls come before it runs, they make that one
    // refresh, and a refresh that runs meanwhile answers them all.
    void scheduleRefresh();

    // Brings a running profile to the front, or checks that it can be opened and launches it. While opens are held,
    // the profile is pending and the open waits for the release.
    void open(const Profile& profile);
    // While the start-up puts back what a data operation cut off, no profile may open: opens asked for meanwhile
    // wait, each once, and run at the release on the profiles as stored then (none for a profile that is gone).
    void holdOpens();
    void releaseOpens();
    // Asks the profile's application to quit; nothing when it does not run.
    void quit(const Profile& profile);
    // Quits every running profile, in the store's order, without waiting.
    void quitAll();
    // Opens every profile that does not run, in the store's order.
    void openAll();
    // Quits the profile and opens it again once it has ended; a profile that does not run is opened.
    void restart(const Profile& profile);
    // Ends the profile's application at once; nothing when it does not run.
    void forceQuit(const Profile& profile);
    bool isRunning(const Profile& profile) const;
    // Opens Claude Code for the profile in a terminal window; a terminal that cannot be started becomes the notice.
    // Every failure sounds the beep.
    void openInTerminal(const Profile& profile);
    // The profiles whose terminal is being prepared (the login shell may be asked for the claude tool and the PATH).
    ProfileIdSet terminalsOpening() const { return m_terminalsOpening; }

    // A link the app received: "quorvel://open?profile=<key>", "quorvel://quit?profile=<key>" or a "claude" link;
    // links of other schemes are ignored.
    void handleURL(const QString& url);
    // Hands a "claude" sign-in link to the Claude instance in use, else to the installed Claude.
    void forwardSignInLink(const QString& url);
    // The sign-in switch: stores it, then claims the "claude" links (on) or hands them back to Claude (off).
    void setRouteSignInLinks(bool on);

    // Whether a running Claude instance uses the Desktop folder; an instance whose arguments cannot be read
    // counts as using it, unless it ended meanwhile.
    bool isDesktopFolderInUse(const QString& path) const;
    // Whether the frontmost application is a Claude instance.
    bool frontmostIsClaude() const;

    // Whether a Claude instance was launched before b; one without a launch date counts as the latest.
    static bool launchedEarlier(const RunningApplication& a, const RunningApplication& b);

signals:
    void runningChanged();
    void pendingChanged();
    void activeIDChanged();
    void noticeChanged();
    void outdatedChanged();
    void terminalsOpeningChanged();
    // A link of this app's own scheme named no profile: the app should come to the front to show the notice.
    void appActivationRequested();

private:
    // The app-copy folder as named and resolved; kept while its name stays the same.
    const QStringList& runtimesForms();
    // runsMainProgram, kept for each process seen.
    bool isMainProgram(const RunningApplication& app);
    std::optional<Profile> profileForApp(const RunningApplication& app);
    void handleStray(const RunningApplication& app, const Profile& profile);
    // The periodic check of the app copies: stamps the installed Claude in the background, waits until it has been
    // still for a while, then checks every copy against it.
    void checkRuntimes();
    void claudeStamped(const QString& claudeApp, const QString& stamp);
    void checkCopies(const QString& claudeApp, const QString& stamp);
    void launch(const Profile& profile, const QString& claudeApp);
    void startProcess(const Profile& profile, const QString& bundle, const InheritedEnvironment& inherited,
                      const std::optional<QString>& oldIconKey);
    void launchFailed(const Profile& profile, const QString& description);
    void verifyLaunch(const RunningApplication& app, const Profile& profile);
    bool explainPermissionPrompts();
    // What an open does once the permission prompts are explained.
    void openExplained(const Profile& profile);
    void setPending(const ProfileIdSet& pending);
    void removePending(const QUuid& id);
    void startRebuild(const Profile& profile, const QString& claudeApp, const QString& stamp, bool refreshOnly);
    // True, with a notice, when a copy uses the profile's folders.
    bool refuseWhileCopied(const Profile& profile);

    ProfileStore& m_store;
    AppSettings& m_settings;
    Workspace& m_workspace;
    PreferencesDomain& m_defaults;
    Prompter& m_prompter;
    Clock& m_clock;
    CopyRunner& m_copies;
    const EngineTimings m_timings;

    RunningMap m_running;
    ProfileIdSet m_pending;
    // Profiles a restart has asked to quit and will open again: the copy check leaves their copies to that open, which
    // a rebuild in between would turn away.
    ProfileIdSet m_restarting;
    // Opens wait while this is set, in the order they came.
    bool m_opensHeld = false;
    QList<QUuid> m_heldOpens;
    // The opens the permission explanation answers for, while it is up, in the order they came.
    QList<Profile> m_waitingForExplanation;
    QUuid m_activeID;
    QString m_notice;
    ProfileIdSet m_outdated;
    ProfileIdSet m_terminalsOpening;
    qint64 m_tick = 0;
    std::optional<qint32> m_lastClaudePid;
    QTimer m_timer;
    QTimer m_refreshSoon;
    QSet<qint32> m_handledStray;
    // Profile copies seen running with their data-folder argument, which are never strays.
    using ProcessIdentity = std::pair<qint32, quint64>;
    QSet<ProcessIdentity> m_startedWithDataFolder;
    // The profile each listed Claude was mapped to by its arguments while they could be read: one that is ending
    // has lost them but is still there.
    QHash<ProcessIdentity, QUuid> m_mappedByArguments;
    // Whether each listed Claude instance runs its bundle's main program, and the program it was judged by.
    QHash<ProcessIdentity, std::pair<QString, bool>> m_mainPrograms;
    QStringList m_runtimesForms;
    ProfileIdSet m_rebuilding;
    // Profiles whose last background build failed, with the stamp of the installed Claude it was made from.
    QHash<QUuid, QString> m_failedBuilds;
    // A look at the installed Claude is under way, or waits for Claude to be still.
    bool m_stampingClaude = false;
    // The installed Claude's stamp as the last look found it, and since when it has been so.
    QString m_claudeStamp;
    QElapsedTimer m_claudeStampSeen;
    qint64 m_copyChecks = 0;
};

} // namespace quorvel
