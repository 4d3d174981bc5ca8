/*
 * Runs the start-up steps and passes links, restarts and quits on to the callbacks in m_services.
 * Control goes from applicationDidFinishLaunching() through the recovery to finishStartup(), which
 * the recovery calls back. m_recovering spans that stretch and diverts links into m_keptLinks and
 * a start without links into m_reopenKept, both drained at its end. A quit during a copy becomes a
 * timer loop in quitOnceCopied().
 */
#include "app/startup/app_delegate.h"

#include <QTimer>

#include <utility>

namespace quorvel {

AppDelegate::AppDelegate(AppDelegateServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {}

void AppDelegate::applicationDidFinishLaunching() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_services.startup.securePrivateFolders();
            // Set before the call: should the recovery call back at once, a later assignment would
            // undo the reset in finishStartup() and links would be kept for good.
            m_recovering = true;
            m_services.startup.recoverDataOperations([this](const QString& recovered) { finishStartup(recovered); });
            emit readyForHandOvers();
        },
        Qt::QueuedConnection);
}

void AppDelegate::finishStartup(const QString& recovered) {
    const StartupSteps& steps = m_services.startup;
    steps.applyActivationPolicy();
    steps.repairLaunchers();
    steps.startEngine();
    steps.startSync();
    steps.applyHotKeys();
    steps.createUpdateManager();
    steps.syncShellWrappers();
    if (!recovered.isEmpty())
        m_services.announce(recovered);
    // Has to be false before handleURLs() below, which would otherwise put the links straight back
    // into m_keptLinks.
    m_recovering = false;
    if (std::exchange(m_reopenKept, false))
        m_services.reopen();
    handleURLs(std::exchange(m_keptLinks, {}));
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_services.desktopEntries.claimAppLinks();
            m_services.desktopEntries.renewLoginItem();
        },
        Qt::QueuedConnection);
}

void AppDelegate::openURLs(const QStringList& urls) {
    QMetaObject::invokeMethod(
        this, [this, urls] { handleURLs(urls); }, Qt::QueuedConnection);
}

void AppDelegate::handleURLs(const QStringList& urls) {
    // An open may not reach a profile whose data the recovery is still putting back.
    if (m_recovering) {
        m_keptLinks += urls;
        return;
    }
    for (const QString& url : urls)
        m_services.handleURL(url);
}

void AppDelegate::handOver(const QStringList& arguments) {
    if (arguments.isEmpty() && m_recovering)
        m_reopenKept = true;
    else if (arguments.isEmpty())
        m_services.reopen();
    else
        openURLs(arguments);
}

void AppDelegate::requestQuit() {
    // Once a quit waits, its timer alone ends the app, even if the copy has finished since the
    // last check.
    if (!m_quitWaiting && !m_services.copyRunning()) {
        m_services.terminate();
        return;
    }
    // Said again at a repeated request: the first notice may have given way to another by now, and a quit that
    // shows nothing looks like one that was lost.
    m_services.announce(QStringLiteral("Quorvel will quit as soon as the copy has finished, so that no profile is "
                                       "left with its data half copied."));
    // Only the first waiting request gets past here, so a single timer chain runs.
    if (std::exchange(m_quitWaiting, true))
        return;
    m_services.stopTakingHandOvers();
    quitOnceCopied();
}

void AppDelegate::quitOnceCopied() {
    // While the copy runs, each check arms the next one; with this as context, a pending check is
    // dropped if the delegate is destroyed.
    QTimer::singleShot(copyCheckMs, this, [this] {
        if (m_services.copyRunning()) {
            quitOnceCopied();
            return;
        }
        m_quitWaiting = false;
        m_services.terminate();
    });
}

void AppDelegate::applicationWillTerminate() {
    if (m_services.quitProfilesWithApp())
        m_services.quitAllProfiles();
}

} // namespace quorvel
