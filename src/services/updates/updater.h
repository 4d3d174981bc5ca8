#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace quorvel {

// What an updater asks of the app it updates.
class UpdaterDelegate {
public:
    UpdaterDelegate() = default;
    virtual ~UpdaterDelegate() = default;
    UpdaterDelegate(const UpdaterDelegate&) = delete;
    UpdaterDelegate& operator=(const UpdaterDelegate&) = delete;

    // The address of the update feed; none stops the check.
    virtual std::optional<QString> configuredFeedURL() = 0;
    // Called when an update cycle ends, whatever its result.
    virtual void refreshLastCheckDate() = 0;
    // A new build is installed and will start once this process has ended: the app should quit.
    virtual void prepareForRelaunch() = 0;
    // A check, the user's or a scheduled one, found a newer version: whether to download and install it now, after
    // which the app relaunches. False leaves everything as it is until the next check.
    virtual bool shouldInstallUpdate(const QString& version) = 0;
    // A check found a newer version that cannot be installed over this build, for the reason given: the user may
    // fetch it by hand instead. Asked in place of shouldInstallUpdate.
    virtual void cannotInstallUpdate(const QString& version, const QString& reason) = 0;
};

// Finds, downloads, verifies and installs new builds of the app.
class Updater : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;
    ~Updater() override = default;

    // False while a cycle runs.
    virtual bool canCheckForUpdates() const = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    virtual std::optional<QDateTime> lastUpdateCheckDate() const = 0;
    // Starts a check the user asked for; ignored while a cycle runs.
    virtual void checkForUpdates() = 0;

signals:
    void canCheckForUpdatesChanged(bool can);
    void automaticallyChecksForUpdatesChanged(bool on);
    // An install the user agreed to is downloading: bytes received so far, of the length the feed announced.
    void installDownloadProgress(const QString& version, qint64 received, qint64 total);
    // Its download is whole: it is being checked and put in place.
    void installStarted(const QString& version);
    // The new build is in place. Whether it opens by itself, or why not, follows with the end of the cycle.
    void installed(const QString& version);
    // A cycle ended; the message says what went wrong, empty when nothing did.
    void cycleFinished(const QString& error);
};

} // namespace quorvel
