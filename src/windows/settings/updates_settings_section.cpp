/*
 * Shows the app's version and, when updates are configured, the controls for checking. The
 * constructor decides once which of the two layouts is built; without a configured feed there is
 * only a note, and the pointers to the controls stay null. User actions go straight to the
 * UpdateManager, whose change signals lead back to refresh, and refresh reads everything anew. A
 * timer calls the same refresh so that the relative date keeps up.
 */
#include "windows/settings/updates_settings_section.h"

#include "platform/clock.h"
#include "services/updates/relative_date.h"
#include "services/updates/update_manager.h"
#include "windows/settings/settings_form.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

using namespace Qt::StringLiterals;
using settings_form::secondaryColor;
using settings_form::secondaryLabel;
using settings_form::separator;
using settings_form::tertiaryColor;

// The manager and the clock are kept as references, so both must stay valid while the section is
// in use.
UpdatesSettingsSection::UpdatesSettingsSection(UpdateManager& updates, Clock& clock, QWidget* parent)
    : QWidget(parent), m_updates(updates), m_clock(clock) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);

    auto* header = new QLabel(u"Quorvel Updates"_s, this);
    header->setObjectName(u"updatesHeader"_s);
    QFont headerFont = header->font();
    headerFont.setBold(true);
    header->setFont(headerFont);
    layout->addWidget(header);

    auto* box = new QFrame(this);
    box->setObjectName(u"updatesRows"_s);
    box->setFrameShape(QFrame::StyledPanel);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(12, 8, 12, 8);
    rows->setSpacing(8);
    layout->addWidget(box);

    auto* versionRow = new QHBoxLayout();
    versionRow->addWidget(new QLabel(u"Quorvel"_s, box));
    versionRow->addStretch();
    auto* version = secondaryLabel(updates.appVersion(), box);
    version->setObjectName(u"updatesVersion"_s);
    // Lets the user select the version and copy it.
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    versionRow->addWidget(version);
    rows->addLayout(versionRow);
    rows->addWidget(separator(box));

    // refresh asks the same question before it touches the controls made here, so the answer has
    // to stay the same for the life of the section.
    if (updates.isConfigured()) {
        m_automaticChecks = new QCheckBox(u"Automatically check for updates"_s, box);
        m_automaticChecks->setObjectName(u"updatesAutomaticChecks"_s);
        rows->addWidget(m_automaticChecks);
        rows->addWidget(separator(box));
        // The switch shows the updater's value, never its own: after a flip it goes back to what the manager says.
        connect(m_automaticChecks, &QCheckBox::clicked, this, [this](bool on) {
            m_updates.setAutomaticChecks(on);
            // The manager may keep its old value and then has no change to signal, so the switch
            // is set back here. setChecked does not emit clicked, so this does not call the
            // handler again.
            m_automaticChecks->setChecked(m_updates.automaticallyChecksForUpdates());
        });

        auto* checkRow = new QHBoxLayout();
        m_lastCheck = new QLabel(box);
        m_lastCheck->setObjectName(u"updatesLastCheck"_s);
        // Rich text allows two colours in one label: one for "Last checked" and a fainter one for
        // the date.
        m_lastCheck->setTextFormat(Qt::RichText);
        checkRow->addWidget(m_lastCheck, 0, Qt::AlignVCenter);
        checkRow->addStretch();
        m_checkNow = new QPushButton(u"Check Now"_s, box);
        m_checkNow->setObjectName(u"updatesCheckNow"_s);
        QFont small = m_checkNow->font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        m_checkNow->setFont(small);
        checkRow->addWidget(m_checkNow, 0, Qt::AlignVCenter);
        rows->addLayout(checkRow);
        // Nothing is shown from here; the outcome arrives through the manager's signals below.
        connect(m_checkNow, &QPushButton::clicked, &m_updates, &UpdateManager::checkNow);
        m_checkResult = secondaryLabel(QString(), box);
        m_checkResult->setObjectName(u"updatesCheckResult"_s);
        m_checkResult->setWordWrap(true);
        m_checkResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rows->addWidget(m_checkResult);

        // Four signals share one slot, as refresh reads all values together. The unavailable
        // reason has no signal among them, so a change in it shows at the next of these signals or
        // at the next timer tick.
        connect(&updates, &UpdateManager::canCheckForUpdatesChanged, this, &UpdatesSettingsSection::refresh);
        connect(&updates, &UpdateManager::automaticallyChecksForUpdatesChanged, this, &UpdatesSettingsSection::refresh);
        connect(&updates, &UpdateManager::lastUpdateCheckDateChanged, this, &UpdatesSettingsSection::refresh);
        connect(&updates, &UpdateManager::checkResultChanged, this, &UpdatesSettingsSection::refresh);
        // The relative date grows older while the window is open.
        m_relativeDateTimer = new QTimer(this);
        m_relativeDateTimer->setInterval(30 * 1000);
        connect(m_relativeDateTimer, &QTimer::timeout, this, &UpdatesSettingsSection::refresh);
        m_relativeDateTimer->start();
    } else {
        auto* note = secondaryLabel(u"Update feed not configured yet."_s, box);
        note->setObjectName(u"updatesNotConfigured"_s);
        rows->addWidget(note);
    }

    auto* footer = secondaryLabel(u"Updates are signed and verified before installing. Only the version list is "
                                  u"requested; no profile or account information is sent."_s,
                                  this);
    footer->setObjectName(u"updatesFooter"_s);
    footer->setWordWrap(true);
    QFont footerFont = footer->font();
    footerFont.setPointSizeF(footerFont.pointSizeF() * 0.9);
    footer->setFont(footerFont);
    layout->addWidget(footer);
    layout->addStretch();

    // Gives the controls their first values, so it has to follow their creation.
    refresh();
}

// Safe to repeat, since it only copies the manager's state into the controls. Without a configured
// feed it returns at once, because the controls were not created.
void UpdatesSettingsSection::refresh() {
    if (!m_updates.isConfigured())
        return;
    m_automaticChecks->setChecked(m_updates.automaticallyChecksForUpdates());
    // Without an updater the switch could only snap back.
    m_automaticChecks->setEnabled(m_updates.unavailableReason().isEmpty());
    m_checkNow->setEnabled(m_updates.canCheckForUpdates());
    // The reason why no check can run takes precedence over an earlier result, so an old result is
    // not shown beside a disabled switch.
    const QString result =
        m_updates.unavailableReason().isEmpty() ? m_updates.checkResult() : m_updates.unavailableReason();
    m_checkResult->setText(result);
    // An empty label would still take up a line and its spacing in the box.
    m_checkResult->setVisible(!result.isEmpty());
    // name() writes the colour as #rrggbb without alpha, which is why the greys have to be opaque
    // before they go into the markup.
    const QString secondary = secondaryColor(this).name();
    const QDateTime date = m_updates.lastUpdateCheckDate();
    // With no valid date there is nothing to compare with the clock, so the label says so and the
    // method ends here.
    if (!date.isValid()) {
        m_lastCheck->setText(u"<span style=\"color:%1\">Not checked yet</span>"_s.arg(secondary));
        return;
    }
    // The three values are put in by one arg call, so a percent sign in the date text is not taken
    // for another placeholder. The date is escaped because the label reads its text as HTML.
    m_lastCheck->setText(u"<span style=\"color:%1\">Last checked </span><span style=\"color:%2\">%3</span>"_s.arg(
        secondary, tertiaryColor(this).name(), relativeDateText(date, m_clock.now()).toHtmlEscaped()));
}

} // namespace quorvel
