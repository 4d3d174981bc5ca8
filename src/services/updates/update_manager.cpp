/*
 * Stands between the updater and the rest of the app: it builds the updater from the property
 * list, answers its questions through the prompter and turns its signals into state with change
 * signals. A check started by checkNow() or by the updater itself may pass through
 * shouldInstallUpdate() or cannotInstallUpdate() and ends in cycleFinished(), which reads and
 * clears the flags set on the way. Without an updater, checkNow() and setAutomaticChecks() do
 * nothing.
 */
#include "services/updates/update_manager.h"

#include "platform/clock.h"
#include "platform/desktop_services.h"
#include "platform/main_bundle.h"
#include "platform/number_format.h"
#include "platform/preferences_domain.h"
#include "platform/prompter_hook.h"
#include "platform/property_list.h"
#include "platform/relaunch.h"
#include "platform/timer_scheduler.h"
#include "profiles/app_settings.h"
#include "profiles/profile_store.h"
#include "runtime/engine/engine.h"
#include "services/updates/bundle_updater.h"
#include "services/updates/profiles_quitting.h"
#include "services/updates/update_signature.h"

#include <QCoreApplication>

#include <utility>

namespace quorvel {
namespace {

// An unreadable list counts as an empty one, so updates read as not configured and the version as
// "?".
QVariantMap readInfo(const QString& path) {
    return plist::readDictionary(path).value_or(QVariantMap());
}

} // namespace

UpdateManager& UpdateManager::shared() {
    const auto makeUpdater = [](UpdaterDelegate& delegate,
                                const UpdateConfiguration& configuration) -> std::unique_ptr<Updater> {
        // A key that does not decode gives no updater, which the constructor turns into
        // m_unavailableReason.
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
        });
    };
    // The quit for the relaunch is the app's normal quit, which quits these profiles.
    const auto quitting = [] {
        return profilesQuittingWithApp(AppSettings::shared(), ProfileStore::shared(), Engine::shared());
    };
    static UpdateManager manager(mainBundleInfoPath(), makeUpdater, TimerScheduler::system(), PrompterHook::shared(),
                                 quitting, [](const QUrl& page) { DesktopServices::shared().openUrl(page); });
    // The manager lives until the process ends, after the application object.
    static const bool endsWithTheApp = [] {
        // Made inside a static's initializer, so the connection exists once however often shared()
        // is called. The application object must exist by the first call.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &manager, &UpdateManager::endUpdater);
        return true;
    }();
    Q_UNUSED(endsWithTheApp);
    return manager;
}

UpdateManager::UpdateManager(QString infoPath, const UpdaterFactory& makeUpdater, TimerScheduler& timers,
                             Prompter& prompter, std::function<QStringList()> profilesQuittingWithApp,
                             std::function<void(const QUrl&)> openURL, QObject* parent)
    : QObject(parent), m_infoPath(std::move(infoPath)), m_timers(timers), m_prompter(prompter),
      m_profilesQuittingWithApp(std::move(profilesQuittingWithApp)), m_openURL(std::move(openURL)) {
    const QVariantMap info = readInfo(m_infoPath);
    m_appVersion = appVersionString(info);
    const UpdateConfiguration configuration = updateConfiguration(info);
    m_isConfigured = quorvel::isConfigured(configuration);
    if (!m_isConfigured)
        return;
    // Set before the updater is made, because the message for an unusable key names this page.
    m_downloadPage = downloadPageAddress(configuration);
    m_updater = makeUpdater(*this, configuration);
    if (!m_updater) {
        m_unavailableReason = QStringLiteral("The update key in this build of Quorvel is invalid, so it cannot check "
                                             "for updates. Download the latest version from %1 instead.")
                                  .arg(m_downloadPage);
        return;
    }
    connect(m_updater.get(), &Updater::installDownloadProgress, this,
            [this](const QString& version, qint64 received, qint64 total) {
                QString status = QStringLiteral("Downloading Quorvel %1… %2").arg(version, format::byteCount(received));
                // A total of zero or less counts as unknown, and the status then shows only what
                // has arrived.
                if (total > 0)
                    status += QStringLiteral(" of %1").arg(format::byteCount(total));
                setInstallStatus(status);
            });
    connect(m_updater.get(), &Updater::installStarted, this, [this](const QString& version) {
        setInstallStatus(QStringLiteral("Installing Quorvel %1…").arg(version));
    });
    // cycleFinished() uses this flag to tell an error after the new build is in place from an
    // install that failed.
    connect(m_updater.get(), &Updater::installed, this, [this] { m_installedInPlace = true; });
    // The date of the last check is read again here because no updater signal connected here
    // carries it.
    connect(m_updater.get(), &Updater::canCheckForUpdatesChanged, this, [this](bool can) {
        setCanCheckForUpdates(can);
        refreshLastCheckDate();
    });
    connect(m_updater.get(), &Updater::automaticallyChecksForUpdatesChanged, this,
            &UpdateManager::setAutomaticallyChecksForUpdates);
    connect(m_updater.get(), &Updater::cycleFinished, this, &UpdateManager::cycleFinished);
    // The connections above report only later changes, so the present values are copied once.
    setCanCheckForUpdates(m_updater->canCheckForUpdates());
    setAutomaticallyChecksForUpdates(m_updater->automaticallyChecksForUpdates());
    refreshLastCheckDate();
}

UpdateManager::~UpdateManager() = default;

void UpdateManager::checkNow() {
    if (!m_updater || !m_updater->canCheckForUpdates())
        return;
    // The flag is set and the old results are cleared before the updater is called, so that a
    // cycle ending within that call is already treated as the user's.
    m_userCheckRuns = true;
    m_postponedVersion.clear();
    setCheckResult({});
    m_updater->checkForUpdates();
}

// Runs when the application is about to quit. The updater pointer is null from then on, which
// later calls test for.
void UpdateManager::endUpdater() {
    m_termination.reset();
    m_updater.reset();
    setCanCheckForUpdates(false);
}

void UpdateManager::cycleFinished(const QString& error) {
    // The version is filled only after the user agreed to an install. Taking it out with exchange
    // keeps the next cycle from reporting the same install again. For 1.5.0, no error announces
    // the relaunch, an error with the build in place is passed on as it is, and another error is
    // reported as a failure.
    if (const QString version = std::exchange(m_installVersion, {}); !version.isEmpty()) {
        const bool inPlace = std::exchange(m_installedInPlace, false);
        setInstallStatus({});
        if (error.isEmpty())
            emit installEnded(
                QStringLiteral("Quorvel %1 is installed. Quorvel quits and opens again in a moment.").arg(version),
                false);
        else if (inPlace)
            // Installed, but not reopened: the updater's message says so and what the user does now.
            emit installEnded(error, false);
        else
            emit installEnded(QStringLiteral("Quorvel %1 could not be installed. %2").arg(version, error), true);
    }
    // A scheduled check stays quiet; the user hears about the one they started.
    if (!std::exchange(m_userCheckRuns, false) || m_relaunching)
        return;
    // An error outranks a postponed version, and both outrank "latest version". A failed install
    // is therefore told twice: through installEnded and as the check result.
    if (!error.isEmpty())
        setCheckResult(error);
    else if (!m_postponedVersion.isEmpty())
        setCheckResult(QStringLiteral("Quorvel %1 is available. Check Now offers it again.").arg(m_postponedVersion));
    else
        setCheckResult(QStringLiteral("Quorvel %1 is the latest version.").arg(m_appVersion));
}

void UpdateManager::setAutomaticChecks(bool on) {
    // The cached setting is not touched here; it follows when the updater signals the change.
    if (m_updater)
        m_updater->setAutomaticallyChecksForUpdates(on);
}

// Reads the list anew on each call. Unlike updateConfiguration(), it tells a missing or non-text
// entry (none) from an empty one ("").
std::optional<QString> UpdateManager::configuredFeedURL() {
    const QVariant value = readInfo(m_infoPath).value(QString::fromLatin1(updateFeedURLKey));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

void UpdateManager::refreshLastCheckDate() {
    // A null date stands for both no updater and no recorded check.
    setLastUpdateCheckDate(m_updater ? m_updater->lastUpdateCheckDate().value_or(QDateTime()) : QDateTime());
}

void UpdateManager::prepareForRelaunch() {
    // Set before the signal goes out, so that a cycle ending from now on leaves the check result
    // alone.
    m_relaunching = true;
    emit relaunchPending();
    m_termination = m_timers.schedule(relaunchDelaySeconds, [this] { emit relaunchDue(); });
}

bool UpdateManager::shouldInstallUpdate(const QString& version) {
    QString explanation =
        QStringLiteral("You have version %1. Quorvel installs the new version, then quits and opens again.")
            .arg(m_appVersion);
    // Looked up at the moment of asking, so the prompt names the profiles running now.
    const QStringList quitting = m_profilesQuittingWithApp();
    if (!quitting.isEmpty())
        explanation += QStringLiteral("\n\nThese running profiles quit with it: %1.").arg(quitting.join(u", "));
    const int answer = m_prompter.ask({
        .message = QStringLiteral("Quorvel %1 is available").arg(version),
        .informativeText = explanation,
        .buttons = {QStringLiteral("Install and Relaunch"), QStringLiteral("Later")},
        .defaultButton = 0,
        .cancelButton = 1,
    });
    // Every answer but the first button counts as "Later". The version is kept only for a check
    // the user started, since cycleFinished() shows no result for others.
    if (answer != 0) {
        if (m_userCheckRuns)
            m_postponedVersion = version;
        return false;
    }
    // From here the user waits for the install, so how it ends is theirs to see, whoever started the check.
    m_userCheckRuns = true;
    // Marks an install as agreed to; cycleFinished() reports its end and clears it.
    m_installVersion = version;
    return true;
}

void UpdateManager::cannotInstallUpdate(const QString& version, const QString& reason) {
    const int answer = m_prompter.ask({
        .message = QStringLiteral("Quorvel %1 is available").arg(version),
        .informativeText = QStringLiteral("%1\n\nDownload the new version from %2 and put it in place of this one.")
                               .arg(reason, m_downloadPage),
        .buttons = {QStringLiteral("Open Download Page"), QStringLiteral("Later")},
        .defaultButton = 0,
        .cancelButton = 1,
    });
    // The answer stays here: the updater gets nothing back, and an empty m_openURL makes the first
    // button do nothing.
    if (answer == 0 && m_openURL)
        m_openURL(QUrl(m_downloadPage));
}

// Like the setters below, it stores the value before emitting, so a slot reads the new one, and
// stays silent when nothing changed.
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

void UpdateManager::setInstallStatus(const QString& status) {
    // Progress that formats to the same text as before emits no signal.
    if (m_installStatus == status)
        return;
    m_installStatus = status;
    emit installStatusChanged();
}

void UpdateManager::setLastUpdateCheckDate(const QDateTime& date) {
    if (m_lastUpdateCheckDate == date)
        return;
    m_lastUpdateCheckDate = date;
    emit lastUpdateCheckDateChanged();
}

} // namespace quorvel
