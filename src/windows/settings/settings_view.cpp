/*
 * Puts three tabs into scroll areas and redraws them together. Signals of AppSettings and
 * CloudSync lead to one refresh, which passes the call to each tab, so no tab needs to listen to
 * these objects for the others' changes. The tabs share the one set of services this view holds.
 */
#include "windows/settings/settings_view.h"

#include "profiles/app_settings.h"
#include "profiles/sync/cloud_sync.h"
#include "ui/badge/symbol_image.h"
#include "windows/settings/claude_tab.h"
#include "windows/settings/general_tab.h"
#include "windows/settings/icloud_tab.h"

#include <QScrollArea>

namespace quorvel {
namespace {

// A tab whose content scrolls when it is taller than the window.
QScrollArea* scrolling(QWidget* content, const QString& objectName) {
    // Made without a parent: addTab takes the area over, and the area takes over its content.
    auto* area = new QScrollArea;
    area->setObjectName(objectName);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    return area;
}

} // namespace

SettingsView::SettingsView(SettingsServices services, QWidget* parent)
    : QTabWidget(parent), m_services(std::move(services)) {
    setObjectName(QStringLiteral("settingsView"));
    setFixedSize(540, 460);
    // The tabs bind to the member and not to the parameter, which has been moved from by now.
    m_general = new GeneralTab(m_services);
    m_claude = new ClaudeTab(m_services);
    m_iCloud = new ICloudTab(m_services);
    const QColor symbolColor = palette().color(QPalette::WindowText);
    addTab(scrolling(m_general, QStringLiteral("generalTab")), symbolIcon(QStringLiteral("gearshape"), 16, symbolColor),
           QStringLiteral("General"));
    addTab(scrolling(m_claude, QStringLiteral("claudeTab")), symbolIcon(QStringLiteral("person.2"), 16, symbolColor),
           QStringLiteral("Claude"));
    addTab(scrolling(m_iCloud, QStringLiteral("iCloudTab")), symbolIcon(QStringLiteral("icloud"), 16, symbolColor),
           QStringLiteral("iCloud"));

    AppSettings& settings = m_services.settings;
    // The list compiles only while its signals share one pointer type, so a signal with other
    // parameters needs its own connect.
    for (auto changed : {&AppSettings::useProfileIconsChanged, &AppSettings::showInDockChanged,
                         &AppSettings::quitProfilesWithAppChanged, &AppSettings::routeSignInLinksChanged,
                         &AppSettings::profileShortcutsChanged, &AppSettings::launchAtLoginChanged})
        connect(&settings, changed, this, &SettingsView::refresh);
    CloudSync& cloud = m_services.cloud;
    for (auto changed : {&CloudSync::enabledChanged, &CloudSync::statusChanged, &CloudSync::lastSyncChanged})
        connect(&cloud, changed, this, &SettingsView::refresh);
}

// Redraws the tabs in the background too, so switching tabs needs no refresh.
void SettingsView::refresh() {
    m_general->refresh();
    m_claude->refresh();
    m_iCloud->refresh();
}

} // namespace quorvel
