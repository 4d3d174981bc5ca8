#include "services/updates/update_manager.h"

#include "platform/clock.h"
#include "platform/main_bundle.h"
#include "platform/preferences_domain.h"
#include "platform/property_list.h"
#include "platform/relaunch.h"
#include "platform/timer_scheduler.h"
#include "services/updates/bundle_updater.h"
#include "services/updates/update_signature.h"

#include <QGuiApplication>

#include <utility>

namespace quorvel {
namespace {

QVariantMap readInfo(const QString& path) {
    return plist::readDictionary(path).value_or(QVariantMap());
}

} // namespace

UpdateManager& UpdateManager::shared() {
    const auto makeUpdater = [](UpdaterDelegate& delegate,
                                const UpdateConfiguration& configuration) -> std::unique_ptr<Updater> {
        const auto publicKey = decodeUpdatePublicKey(configuration.publicKey);
        if (!publicKey)
            return nullptr;
        return std::make_unique<BundleUpdater>(BundleUpdater::Setup{
            .delegate = delegate,
            .publicKey = *publicKey,
            .currentVersion = appVersionString(readInfo(mainBundleInfoPath())),
            .bundlePath = mainBundlePath(),
            .defaults = PreferencesDomain::standardUserDefaults(),
            .clock = Clock::system(),
            .timers = TimerScheduler::system(),
            .relaunch = relaunchWhenThisProcessEnds,
            .inImmediateFocus = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; },
        });
    };
    static UpdateManager manager(mainBundleInfoPath(), makeUpdater, TimerScheduler::system(),
                                 [] { QCoreApplication::quit(); });
    return manager;
}

UpdateManager::UpdateManager(QString infoPath, const UpdaterFactory& makeUpdater, TimerScheduler& timers,
                             std::function<void()> terminate, QObject* parent)
    : QObject(parent), m_infoPath(std::move(infoPath)), m_timers(timers), m_terminate(std::move(terminate)) {
    const QVariantMap info = readInfo(m_infoPath);
    m_appVersion = appVersionString(info);
    const UpdateConfiguration configuration = updateConfiguration(info);
    m_isConfigured = quorvel::isConfigured(configuration);
    if (!m_isConfigured)
        return;
    m_updater = makeUpdater(*this, configuration);
    if (!m_updater) {
        m_unavailableReason = QStringLiteral("The update key in this build of Quorvel is invalid, so it cannot check "
                                             "for updates. Download the latest version from its website instead.");
        return;
    }
    connect(m_updater.get(), &Updater::canCheckForUpdatesChanged, this, [this](bool can) {
        setCanCheckForUpdates(can);
        refreshLastCheckDate();
    });
    connect(m_updater.get(), &Updater::automaticallyChecksForUpdatesChanged, this,
            &UpdateManager::setAutomaticallyChecksForUpdates);
    connect(m_updater.get(), &Updater::cycleFinished, this, &UpdateManager::cycleFinished);
    setCanCheckForUpdates(m_updater->canCheckForUpdates());
    setAutomaticallyChecksForUpdates(m_updater->automaticallyChecksForUpdates());
    refreshLastCheckDate();
}

UpdateManager::~UpdateManager() = default;

void UpdateManager::checkNow() {
    if (!m_updater || !m_updater->canCheckForUpdates())
        return;
    m_userCheckRuns = true;
    setCheckResult({});
    m_updater->checkForUpdates();
}

void UpdateManager::cycleFinished(const QString& error) {
    // A scheduled check stays quiet; the user hears about the one they started.
    if (!std::exchange(m_userCheckRuns, false) || m_relaunching)
        return;
    setCheckResult(error.isEmpty() ? QStringLiteral("Quorvel %1 is the latest version.").arg(m_appVersion) : error);
}

void UpdateManager::setAutomaticChecks(bool on) {
    if (m_updater)
        m_updater->setAutomaticallyChecksForUpdates(on);
}

std::optional<QString> UpdateManager::configuredFeedURL() {
    const QVariant value = readInfo(m_infoPath).value(QString::fromLatin1(updateFeedURLKey));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

void UpdateManager::refreshLastCheckDate() {
    setLastUpdateCheckDate(m_updater ? m_updater->lastUpdateCheckDate().value_or(QDateTime()) : QDateTime());
}

void UpdateManager::prepareForRelaunch() {
    m_relaunching = true;
    emit relaunchPending();
    m_termination = m_timers.schedule(relaunchDelaySeconds, [this] { m_terminate(); });
}

void UpdateManager::setCanCheckForUpdates(bool can) {
    if (m_canCheckForUpdates == can)
        return;
    m_canCheckForUpdates = can;
    emit canCheckForUpdatesChanged();
}

void UpdateManager::setAutomaticallyChecksForUpdates(bool on) {
    if (m_automaticallyChecksForUpdates == on)
        return;
    m_automaticallyChecksForUpdates = on;
    emit automaticallyChecksForUpdatesChanged();
}

void UpdateManager::setCheckResult(const QString& result) {
    if (m_checkResult == result)
        return;
    m_checkResult = result;
    emit checkResultChanged();
}

void UpdateManager::setLastUpdateCheckDate(const QDateTime& date) {
    if (m_lastUpdateCheckDate == date)
        return;
    m_lastUpdateCheckDate = date;
    emit lastUpdateCheckDateChanged();
}

} // namespace quorvel
