#include "services/updates/bundle_updater.h"

#include "platform/background.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/preferences_domain.h"
#include "platform/timer_scheduler.h"
#include "runtime/claude/versions.h"
#include "services/updates/update_installer.h"

#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

const QString automaticChecksKey = u"updates.automaticChecks"_s;
const QString lastCheckKey = u"updates.lastCheckDate"_s;

const QString tooLargeForItsFeed = u"The update could not be downloaded: it is larger than the feed announced."_s;
// The first automatic check of a run waits a little, so it never competes with the start-up.
constexpr double firstCheckDelaySeconds = 60;

// The failure a transfer was ended for by the updater itself, kept on the reply.
constexpr const char* abortReason = "quorvelAbortReason";

bool isHttps(const QUrl& url) {
    return url.isValid() && url.scheme() == u"https"_s && !url.host().isEmpty();
}

void abortWith(QNetworkReply* reply, const QString& failure) {
    reply->setProperty(abortReason, failure);
    reply->abort();
}

// What went wrong with a transfer, as the user reads it; none when nothing did. A transfer the updater did not end
// itself was cancelled only by its time limit.
std::optional<QString> transferFailure(QNetworkReply* reply, const QString& what) {
    if (const QVariant reason = reply->property(abortReason); reason.isValid())
        return reason.toString();
    switch (reply->error()) {
    case QNetworkReply::NoError:
        return std::nullopt;
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return what + u": the server did not answer in time (timed out)."_s;
    default:
        return what + u": "_s + reply->errorString();
    }
}

QString savingFailure(int error) {
    return u"The update could not be saved (%1)."_s.arg(QString::fromLocal8Bit(std::strerror(error)));
}

// Writes the whole part; the error number when that fails.
std::optional<int> writeAll(int fd, const QByteArray& part) {
    for (qsizetype written = 0; written < part.size();) {
        const ssize_t put = ::write(fd, part.constData() + written, std::size_t(part.size() - written));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return errno;
        written += put;
    }
    return std::nullopt;
}

QString archivePath(const QString& staging) {
    return staging + u"/update.tar.gz"_s;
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
    QNetworkReply* reply =
        get(feed, maximumFeedSize, u"The update feed could not be loaded: it is too large to be one."_s);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { feedArrived(reply); });
}

QNetworkReply* BundleUpdater::get(const QUrl& url, qint64 limit, const QString& tooLarge) {
    QNetworkRequest request(url);
    // Redirects may only lead to https addresses.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(m_setup.transferTimeoutMs);
    QNetworkReply* reply = m_network.get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, limit, tooLarge](qint64 received, qint64 total) {
        if (received > limit || total > limit)
            abortWith(reply, tooLarge);
    });
    return reply;
}

void BundleUpdater::feedArrived(QNetworkReply* reply) {
    reply->deleteLater();
    if (const auto failure = transferFailure(reply, u"The update feed could not be loaded"_s)) {
        finish(*failure);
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
    // Nobody is asked to agree to an install that cannot succeed.
    if (const auto blocker = installBlocker(m_setup.bundlePath)) {
        m_setup.delegate.cannotInstallUpdate(item.version, *blocker);
        finish(*blocker);
        return;
    }
    // A scheduled check runs while the app sits in the background, as a menu-bar app mostly does: the question
    // comes to the user all the same.
    if (!m_setup.delegate.shouldInstallUpdate(item.version)) {
        finish({});
        return;
    }
    emit installDownloadProgress(item.version, 0, item.length);
    runInBackground(
        this, [bundle = m_setup.bundlePath] { return makeStagingFolder(bundle); },
        [this, item](const QString& staging) {
            m_staging = staging;
            download(item);
        },
        [this](const QString& message) { finish(message); });
}

void BundleUpdater::download(const UpdateFeedItem& item) {
    m_archive.reset(::open(QFile::encodeName(archivePath(m_staging)).constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!m_archive.isValid()) {
        finish(savingFailure(errno));
        return;
    }
    m_saved = 0;
    QNetworkReply* reply = get(item.url, item.length, tooLargeForItsFeed);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, item] { saveArrivedPart(reply, item); });
    connect(reply, &QNetworkReply::finished, this, [this, reply, item] { archiveArrived(reply, item); });
}

void BundleUpdater::saveArrivedPart(QNetworkReply* reply, const UpdateFeedItem& item) {
    if (!m_archive.isValid() || reply->property(abortReason).isValid())
        return;
    const QByteArray part = reply->readAll();
    if (m_saved + part.size() > item.length) {
        abortWith(reply, tooLargeForItsFeed);
        return;
    }
    if (const auto error = writeAll(m_archive.get(), part)) {
        abortWith(reply, savingFailure(*error));
        return;
    }
    m_saved += part.size();
    emit installDownloadProgress(item.version, m_saved, item.length);
}

void BundleUpdater::archiveArrived(QNetworkReply* reply, const UpdateFeedItem& item) {
    reply->deleteLater();
    if (reply->error() == QNetworkReply::NoError)
        saveArrivedPart(reply, item);
    if (const auto failure = transferFailure(reply, u"The update could not be downloaded"_s)) {
        finish(*failure);
        return;
    }
    if (::fsync(m_archive.get()) != 0) {
        finish(savingFailure(errno));
        return;
    }
    m_archive.reset();
    if (m_saved != item.length) {
        finish(u"The update download was incomplete."_s);
        return;
    }
    install(item);
}

void BundleUpdater::install(const UpdateFeedItem& item) {
    emit installStarted(item.version);
    UpdateInstallRequest request{archivePath(m_staging), item.signature,     m_setup.publicKey,
                                 item.version,           m_setup.bundlePath, m_staging};
    runInBackground(
        this, [request = std::move(request)] { return installUpdate(request); },
        [this, version = item.version](const QString& executable) {
            emit installed(version);
            try {
                m_setup.relaunch(executable);
            } catch (const Error& error) {
                // The new build is in place; only the automatic reopening is missing, so the app keeps running.
                finish(u"Quorvel "_s + version + u" is installed, but it cannot open again by itself ("_s +
                       error.message() + u"). Quit Quorvel and open it again to use the new version."_s);
                return;
            }
            m_setup.delegate.prepareForRelaunch();
            finish({});
        },
        [this](const QString& message) { finish(message); });
}

void BundleUpdater::finish(const QString& error) {
    m_archive.reset();
    // By now it holds the archive alone: the installer removed what it unpacked, the old build included.
    if (const QString staging = std::exchange(m_staging, {}); !staging.isEmpty())
        QDir(staging).removeRecursively();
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
