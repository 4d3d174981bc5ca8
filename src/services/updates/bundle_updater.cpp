#include "services/updates/bundle_updater.h"

#include "platform/background.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/preferences_domain.h"
#include "platform/timer_scheduler.h"
#include "runtime/claude/versions.h"
#include "services/updates/update_installer.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

const QString automaticChecksKey = u"updates.automaticChecks"_s;
const QString lastCheckKey = u"updates.lastCheckDate"_s;

constexpr int transferTimeoutMs = 60 * 1000;
// The first automatic check of a run waits a little, so it never competes with the start-up.
constexpr double firstCheckDelaySeconds = 60;

bool isHttps(const QUrl& url) {
    return url.isValid() && url.scheme() == u"https"_s && !url.host().isEmpty();
}

} // namespace

BundleUpdater::BundleUpdater(Setup setup, QObject* parent) : Updater(parent), m_setup(std::move(setup)) {
    m_network.setAutoDeleteReplies(false);
    scheduleAutomaticCheck();
}

BundleUpdater::~BundleUpdater() = default;

bool BundleUpdater::automaticallyChecksForUpdates() const {
    return m_setup.defaults.boolValue(automaticChecksKey);
}

void BundleUpdater::setAutomaticallyChecksForUpdates(bool on) {
    if (on == automaticallyChecksForUpdates())
        return;
    try {
        m_setup.defaults.setBool(automaticChecksKey, on);
    } catch (const Error&) {
        // Unwritable user defaults leave the setting as it was, and the switch shows so.
        return;
    }
    scheduleAutomaticCheck();
    emit automaticallyChecksForUpdatesChanged(on);
}

std::optional<QDateTime> BundleUpdater::lastUpdateCheckDate() const {
    const QDateTime date = m_setup.defaults.value(lastCheckKey).toDateTime();
    if (!date.isValid())
        return std::nullopt;
    return date;
}

void BundleUpdater::checkForUpdates() {
    runCycle();
}

void BundleUpdater::runCycle() {
    if (!m_canCheck)
        return;
    setCanCheck(false);
    const QUrl feed(m_setup.delegate.configuredFeedURL().value_or(QString()));
    if (!isHttps(feed)) {
        finish(u"The update feed must be an https address."_s);
        return;
    }
    QNetworkReply* reply = get(feed, maximumFeedSize);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { feedArrived(reply); });
}

QNetworkReply* BundleUpdater::get(const QUrl& url, qint64 limit) {
    QNetworkRequest request(url);
    // Redirects may only lead to https addresses.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply* reply = m_network.get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, limit](qint64 received, qint64 total) {
        if (received > limit || total > limit)
            reply->abort();
    });
    return reply;
}

void BundleUpdater::feedArrived(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        finish(u"The update feed could not be loaded: "_s + reply->errorString());
        return;
    }
    UpdateFeedItem item;
    try {
        item = parseUpdateFeed(reply->readAll());
    } catch (const Error& error) {
        finish(error.message());
        return;
    }
    if (compareVersions(item.version, m_setup.currentVersion) <= 0) {
        finish({});
        return;
    }
    // A scheduled check runs while the app sits in the background, as a menu-bar app mostly does: the question
    // comes to the user all the same.
    if (!m_setup.delegate.shouldInstallUpdate(item.version)) {
        finish({});
        return;
    }
    QNetworkReply* download = get(item.url, item.length);
    connect(download, &QNetworkReply::finished, this, [this, download, item] { archiveArrived(download, item); });
}

void BundleUpdater::archiveArrived(QNetworkReply* reply, const UpdateFeedItem& item) {
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        finish(u"The update could not be downloaded: "_s + reply->errorString());
        return;
    }
    UpdateInstallRequest request{reply->readAll(), item.signature, m_setup.publicKey, item.version, m_setup.bundlePath};
    if (request.archive.size() != item.length) {
        finish(u"The update download was incomplete."_s);
        return;
    }
    runInBackground(
        this, [request = std::move(request)] { return installUpdate(request); },
        [this](const QString& executable) {
            try {
                m_setup.relaunch(executable);
            } catch (const Error& error) {
                // The new build is in place; only the automatic reopening is missing, so the app keeps running.
                finish(u"The update was installed, but Quorvel cannot open again by itself ("_s + error.message() +
                       u"). Quit Quorvel and open it again to use the new version."_s);
                return;
            }
            m_setup.delegate.prepareForRelaunch();
            finish({});
        },
        [this](const QString& message) { finish(message); });
}

void BundleUpdater::finish(const QString& error) {
    // Every attempt counts as a check, so a feed that is down is not asked again before the next day.
    try {
        m_setup.defaults.setValue(lastCheckKey, m_setup.clock.now());
    } catch (const Error&) {
        // The date is only shown and spaces the automatic checks; losing it costs an early check.
    }
    setCanCheck(true);
    m_setup.delegate.refreshLastCheckDate();
    scheduleAutomaticCheck();
    emit cycleFinished(error);
}

void BundleUpdater::scheduleAutomaticCheck() {
    m_nextCheck.reset();
    if (!automaticallyChecksForUpdates())
        return;
    double delay = firstCheckDelaySeconds;
    if (const auto last = lastUpdateCheckDate())
        delay = std::max(delay, checkIntervalSeconds - double(last->secsTo(m_setup.clock.now())));
    // The check starts after the timer's own call has returned, since it may replace the timer.
    m_nextCheck = m_setup.timers.schedule(delay, [this] { QTimer::singleShot(0, this, [this] { runCycle(); }); });
}

void BundleUpdater::setCanCheck(bool can) {
    if (m_canCheck == can)
        return;
    m_canCheck = can;
    emit canCheckForUpdatesChanged(can);
}

} // namespace quorvel
