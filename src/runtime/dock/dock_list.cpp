#include "runtime/dock/dock_list.h"

#include "platform/child_lifetime.h"
#include "platform/error.h"
#include "platform/preferences_domain.h"
#include "platform/property_list.h"
#include "platform/tools.h"
#include "runtime/dock/dock_backups.h"
#include "runtime/dock/dock_restart.h"
#include "runtime/dock/dock_tiles.h"

#include <QProcess>

namespace quorvel {
namespace {

std::function<void()>& readBackHook() {
    static std::function<void()> hook;
    return hook;
}

QString appsKey() {
    return QString::fromLatin1(dockAppsKey);
}

QVariantList readDockViaPreferences() {
    const PreferencesDomain dock(QString::fromLatin1(dockDomainName));
    return asDockList(dock.value(appsKey())).value_or(QVariantList{});
}

// False when the preferences file refused the write.
bool storeDockApps(const QVariantList& apps) {
    PreferencesDomain dock(QString::fromLatin1(dockDomainName));
    try {
        dock.setValue(appsKey(), apps);
        return true;
    } catch (const Error&) {
        return false;
    }
}

} // namespace

QVariantList readDockViaDefaults() {
    QProcess process;
    endWithThisApp(process);
    // Its complaints go to a channel of their own that nobody reads, so they never mix with the exported list.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(tools::path(tools::Tool::defaults),
                  {QStringLiteral("export"), QString::fromLatin1(dockDomainName), QStringLiteral("-")});
    if (!process.waitForStarted())
        return {};
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const auto exported = plist::parse(process.readAllStandardOutput());
    if (!exported || exported->typeId() != QMetaType::QVariantMap)
        return {};
    return asDockList(exported->toMap().value(appsKey())).value_or(QVariantList{});
}

QVariantList currentDockApps() {
    const QVariantList fromPreferences = readDockViaPreferences();
    const QVariantList fromDefaults = readDockViaDefaults();
    return fromDefaults.size() > fromPreferences.size() ? fromDefaults : fromPreferences;
}

bool writeDockApps(const QVariantList& apps) {
    // An empty list reads as a failed read, after which every change is refused: it is never written.
    if (apps.isEmpty())
        return false;
    const QVariantList old = currentDockApps();
    backupDockApps(old);

    // A refused write leaves the old list in place, and a read-back of a list as long as the new one (a replaced
    // tile, a changed label) would pass for the new one.
    if (!storeDockApps(apps))
        return false;
    if (readBackHook())
        readBackHook()();

    const PreferencesDomain dock(QString::fromLatin1(dockDomainName));
    const auto readBack = asDockList(dock.value(appsKey()));
    if (readBack && readBack->size() == apps.size()) {
        restartDock();
        return true;
    }
    if (!old.isEmpty())
        storeDockApps(old);
    return false;
}

void setDockReadBackHook(std::function<void()> hook) {
    readBackHook() = std::move(hook);
}

} // namespace quorvel
