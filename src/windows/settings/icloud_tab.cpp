/*
 * Lays out the sync switch with a status row under it and keeps both in step with CloudSync, which
 * holds the real state. A click goes to CloudSync first, and refresh then reads the switch, the
 * status and the last sync back from it. The same refresh runs from a 30-second timer and can be
 * called from outside; it changes nothing in CloudSync, so it may be repeated at will.
 */
#include "windows/settings/icloud_tab.h"

#include "platform/clock.h"
#include "profiles/sync/cloud_sync.h"
#include "services/updates/relative_date.h"
#include "ui/style/wrapping_label.h"
#include "windows/settings/settings_form.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

// The tab keeps references to the services and to CloudSync instead of copies, so both must stay
// valid while it is in use. The widgets are made once, here; later changes only alter their text,
// check mark and visibility.
ICloudTab::ICloudTab(const SettingsServices& services, QWidget* parent) : QWidget(parent), m_services(services) {
    CloudSync& cloud = m_services.cloud;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    const settings_form::Section section = settings_form::makeSection(
        QStringLiteral("iCloudSection"), QStringLiteral("iCloud"),
        QStringLiteral("Keeps profile names, colors, icons, notes, environment variables, order and these settings "
                       "in your private iCloud, so they survive reinstalling and appear on your other Macs. Chats and "
                       "sign-ins stay in each profile's folders on each Mac and are never uploaded. Don't put secrets "
                       "in environment variables."),
        this);
    m_enabled = new QCheckBox(QStringLiteral("Sync profiles and settings with iCloud"), section.box);
    m_enabled->setObjectName(QStringLiteral("cloudSyncEnabled"));
    section.rows->addWidget(m_enabled);

    m_statusRow = new QWidget(section.box);
    m_statusRow->setObjectName(QStringLiteral("cloudStatusRow"));
    auto* row = new QHBoxLayout(m_statusRow);
    row->setContentsMargins(0, 0, 0, 0);
    // A failure names the file it could not write: the text wraps within the row, inside a long name too, so that
    // however long it is it reads whole and leaves the time and "Sync Now" in the window.
    m_status = new WrappingLabel(m_statusRow);
    m_status->setObjectName(QStringLiteral("cloudStatus"));
    QPalette secondary = m_status->palette();
    secondary.setColor(QPalette::WindowText, settings_form::secondaryColor(m_status));
    m_status->setPalette(secondary);
    // Stretch 1 gives the status the spare width, while the time and the button keep their own.
    row->addWidget(m_status, 1, Qt::AlignVCenter);
    m_lastSync = new QLabel(m_statusRow);
    m_lastSync->setObjectName(QStringLiteral("cloudLastSync"));
    QPalette tertiary = m_lastSync->palette();
    tertiary.setColor(QPalette::WindowText, settings_form::tertiaryColor(m_lastSync));
    m_lastSync->setPalette(tertiary);
    row->addWidget(m_lastSync, 0, Qt::AlignVCenter);
    row->addStretch();
    auto* syncNow = new QPushButton(QStringLiteral("Sync Now"), m_statusRow);
    syncNow->setObjectName(QStringLiteral("cloudSyncNow"));
    QFont small = syncNow->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    syncNow->setFont(small);
    row->addWidget(syncNow, 0, Qt::AlignVCenter);
    section.rows->addWidget(m_statusRow);
    layout->addWidget(section.widget);
    layout->addStretch();

    // The clicked signal comes from the user and not from setChecked, so refresh cannot set off
    // another setEnabled. Reading back afterwards shows what CloudSync holds, even if it did not
    // take the new value.
    connect(m_enabled, &QCheckBox::clicked, this, [this, &cloud](bool on) {
        cloud.setEnabled(on);
        refresh();
    });
    connect(syncNow, &QPushButton::clicked, &cloud, &CloudSync::syncNow);
    // The time since the last sync grows while the window is open.
    m_relativeDateTimer = new QTimer(this);
    m_relativeDateTimer->setInterval(30 * 1000);
    connect(m_relativeDateTimer, &QTimer::timeout, this, &ICloudTab::refresh);
    m_relativeDateTimer->start();
    // Comes last, because refresh uses the widgets made above.
    refresh();
}

void ICloudTab::refresh() {
    const CloudSync& cloud = m_services.cloud;
    m_enabled->setChecked(cloud.enabled());
    // Hiding the row hides the status, the time and the button together.
    m_statusRow->setHidden(!cloud.enabled());
    m_status->setText(cloud.status());
    const QDateTime last = cloud.lastSync();
    // An invalid date means there is no sync to date, so the label disappears instead of keeping
    // an old text.
    m_lastSync->setHidden(!last.isValid());
    if (last.isValid())
        m_lastSync->setText(relativeDateText(last, m_services.clock.now()));
}

} // namespace quorvel
