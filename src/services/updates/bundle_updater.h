#pragma once

#include "platform/unique_fd.h"
#include "services/updates/update_feed.h"
#include "services/updates/updater.h"

#include <QByteArray>
#include <QNetworkAccessManager>

#include <functional>
#include <memory>

class QNetworkReply;

namespace quorvel {

class Clock;
class PreferencesDomain;
class ScheduledTimer;
class TimerScheduler;

// The app's own updater: reads the feed over https, and when it offers a newer version downloads the archive,
// checks its Ed25519 signature and installs it in place of the app bundle (see update_feed.h and
// update_installer.h). The archive goes straight to a file beside the bundle as it arrives. The automatic-check setting
// and the date of the last check live in the app's user defaults; automatic checks run once a day.
class BundleUpdater final : public Updater {
    Q_OBJECT

public:
    struct Setup {
        UpdaterDelegate& delegate;
        QByteArray publicKey; // 32 bytes
        QString currentVersion;
        QString bundlePath;
        PreferencesDomain& defaults;
        Clock& clock;
        TimerScheduler& timers;
        // Starts the new build's executable once this process has ended.
        std::function<void(const QString& executable)> relaunch;
        // How long a transfer may go without receiving anything.
        int transferTimeoutMs = 60 * 1000;
    };

    static constexpr double checkIntervalSeconds = 24 * 60 * 60;

    // Starts at once: schedules the next automatic check when they are on.
    explicit BundleUpdater(Setup setup, QObject* parent = nullptr);
    ~BundleUpdater() override;

    bool canCheckForUpdates() const override { return m_canCheck; }
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool on) override;
    std::optional<QDateTime> lastUpdateCheckDate() const override;
    void checkForUpdates() override;

private:
    void runCycle();
    // tooLarge is the failure reported when more than limit bytes come.
    QNetworkReply* get(const QUrl& url, qint64 limit, const QString& tooLarge);
    void feedArrived(QNetworkReply* reply);
    void download(const UpdateFeedItem& item);
    void saveArrivedPart(QNetworkReply* reply, const UpdateFeedItem& item);
    void archiveArrived(QNetworkReply* reply, const UpdateFeedItem& item);
    void install(const UpdateFeedItem& item);
    void finish(const QString& error);
    void scheduleAutomaticCheck();
    void setCanCheck(bool can);

    Setup m_setup;
    QNetworkAccessManager m_network;
    bool m_canCheck = true;
    // The hidden folder beside the bundle that the running install downloads into; empty while none runs.
    QString m_staging;
    // The archive being written there, straight from the network, so it is never held in memory whole.
    UniqueFd m_archive;
    qint64 m_saved = 0;
    std::unique_ptr<ScheduledTimer> m_nextCheck;
};

} // namespace quorvel
