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
            const StartupSteps& steps = m_services.startup;
            steps.securePrivateFolders();
            const QString recovered = steps.recoverDataOperations();
            steps.applyActivationPolicy();
            steps.repairLaunchers();
            steps.startEngine();
            steps.startSync();
            steps.applyHotKeys();
            steps.createUpdateManager();
            steps.syncShellWrappers();
            if (!recovered.isEmpty())
                m_services.announce(recovered);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_services.desktopEntries.claimAppLinks();
                    m_services.desktopEntries.renewLoginItem();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void AppDelegate::openURLs(const QStringList& urls) {
    QMetaObject::invokeMethod(
        this,
        [this, urls] {
            for (const QString& url : urls)
                m_services.handleURL(url);
        },
        Qt::QueuedConnection);
}

void AppDelegate::handOver(const QStringList& arguments) {
    if (arguments.isEmpty())
        m_services.reopen();
    else
        openURLs(arguments);
}

void AppDelegate::requestQuit() {
    if (!m_quitWaiting && !m_services.copyRunning()) {
        m_services.terminate();
        return;
    }
    // Said again at a repeated request: the first notice may have given way to another by now, and a quit that
    // shows nothing looks like one that was lost.
    m_services.announce(QStringLiteral("Quorvel will quit as soon as the copy has finished, so that no profile is "
                                       "left with its data half copied."));
    if (std::exchange(m_quitWaiting, true))
        return;
    quitOnceCopied();
}

void AppDelegate::quitOnceCopied() {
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
