#pragma once

#include "services/updates/update_configuration.h"
#include "services/updates/updater.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

namespace quorvel {

class Prompter;
class ScheduledTimer;
class TimerScheduler;

// The app's side of its updater: decides once, at creation, whether the update configuration in the app's
// information property list is complete, creates and starts the updater only then, mirrors three of its values for
// the settings window and answers its questions. Unconfigured, it does nothing and the mirrors stay false, false
// and none. A found update is installed only when the user agrees to it.
class UpdateManager final : public QObject, private UpdaterDelegate {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates NOTIFY
                   automaticallyChecksForUpdatesChanged)
    // Invalid while there has been no check.
    Q_PROPERTY(QDateTime lastUpdateCheckDate READ lastUpdateCheckDate NOTIFY lastUpdateCheckDateChanged)
    // What the last check the user started found: why it failed, or that this version is the latest. Empty until
    // such a check ends, and while one runs.
    Q_PROPERTY(QString checkResult READ checkResult NOTIFY checkResultChanged)
    // How far an install the user agreed to has got ("Downloading Quorvel 2.0.0… 1.2 MB of 46 MB", "Installing
    // Quorvel 2.0.0…"); empty while none runs.
    Q_PROPERTY(QString installStatus READ installStatus NOTIFY installStatusChanged)

public:
    // Creates the updater for a complete configuration, with the manager as its delegate; none when the
    // configuration's public key does not decode.
    using UpdaterFactory =
        std::function<std::unique_ptr<Updater>(UpdaterDelegate& delegate, const UpdateConfiguration& configuration)>;

    static constexpr double relaunchDelaySeconds = 4.0;

    // The manager of the running app, over its own information property list and bundle.
    static UpdateManager& shared();

    // infoPath is the app's information property list; the prompter asks whether to install a found update;
    // profilesQuittingWithApp names the running profiles that quit with the app (none when the user keeps them open).
    // openURL hands the download page to the desktop when an update cannot be installed in place.
    UpdateManager(QString infoPath, const UpdaterFactory& makeUpdater, TimerScheduler& timers, Prompter& prompter,
                  std::function<QStringList()> profilesQuittingWithApp, std::function<void(const QUrl&)> openURL = {},
                  QObject* parent = nullptr);
    ~UpdateManager() override;

    bool isConfigured() const { return m_isConfigured; }
    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    bool automaticallyChecksForUpdates() const { return m_automaticallyChecksForUpdates; }
    QDateTime lastUpdateCheckDate() const { return m_lastUpdateCheckDate; }
    QString checkResult() const { return m_checkResult; }
    QString installStatus() const { return m_installStatus; }
    // Why a configured app cannot check for updates; empty when it can.
    QString unavailableReason() const { return m_unavailableReason; }
    // The app's short version, "?" when its property list has none.
    QString appVersion() const { return m_appVersion; }

    // A check the user asked for; nothing without an updater.
    void checkNow();
    // Sets the updater's setting; the mirror follows when the updater reports it. Nothing without an updater.
    void setAutomaticChecks(bool on);
    // Ends the updater and its network objects for good. The app calls it as it quits: network objects that outlive
    // the application object fail to end cleanly.
    void endUpdater();

    // Answers to the updater.
    std::optional<QString> configuredFeedURL() override;
    void refreshLastCheckDate() override;
    // Announces the relaunch, so the windows can end their open sheets, and asks the app to quit 4.0 s later.
    void prepareForRelaunch() override;
    // Asks the user, naming the version and the profiles that will quit: "Install and Relaunch" or "Later".
    bool shouldInstallUpdate(const QString& version) override;
    // Says why the version cannot be installed here and offers its download page: "Open Download Page" or "Later".
    void cannotInstallUpdate(const QString& version, const QString& reason) override;
    bool supportsGentleScheduledUpdateReminders() const { return true; }

signals:
    void canCheckForUpdatesChanged();
    void automaticallyChecksForUpdatesChanged();
    void lastUpdateCheckDateChanged();
    void checkResultChanged();
    void installStatusChanged();
    // An install the user agreed to has ended: the message says that the new version is in place and whether the
    // app opens again by itself, or why the new version is not in place; failed tells that it is not.
    void installEnded(const QString& message, bool failed);
    // The app quits for the new version soon: whatever a user has open must end now.
    void relaunchPending();
    // The new version starts once this process has ended: the app should quit now, the way every quit goes.
    void relaunchDue();

private:
    void setCanCheckForUpdates(bool can);
    void setAutomaticallyChecksForUpdates(bool on);
    void setLastUpdateCheckDate(const QDateTime& date);
    void setCheckResult(const QString& result);
    void setInstallStatus(const QString& status);
    void cycleFinished(const QString& error);

    QString m_infoPath;
    TimerScheduler& m_timers;
    Prompter& m_prompter;
    std::function<QStringList()> m_profilesQuittingWithApp;
    std::function<void(const QUrl&)> m_openURL;
    QString m_downloadPage;
    bool m_canCheckForUpdates = false;
    bool m_automaticallyChecksForUpdates = false;
    QDateTime m_lastUpdateCheckDate;
    QString m_checkResult;
    QString m_installStatus;
    // The version the user agreed to install, while its install runs.
    QString m_installVersion;
    // That version is in place; what is left may only keep it from opening by itself.
    bool m_installedInPlace = false;
    // The version the user put off during the check they started.
    QString m_postponedVersion;
    QString m_unavailableReason;
    bool m_userCheckRuns = false;
    bool m_relaunching = false;
    bool m_isConfigured = false;
    QString m_appVersion;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<ScheduledTimer> m_termination;
};

} // namespace quorvel
