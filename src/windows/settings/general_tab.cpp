/*
 * Builds a settings tab of switches and Dock buttons, with the section for updates at the end.
 * Each switch goes through the same cycle: a click calls its setter in the settings, then
 * refresh() reads all the settings back into the widgets. The constructor ends with refresh() as
 * well, so the first display takes the same path as later ones. The two Dock buttons call the
 * services directly and do not refresh the tab.
 */
#include "windows/settings/general_tab.h"

#include "profiles/app_settings.h"
#include "ui/badge/symbol_image.h"
#include "ui/style/text_colours.h"
#include "windows/settings/settings_form.h"
#include "windows/settings/updates_settings_section.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {
namespace {

// The box comes back unchecked and unconnected; the constructor binds it to a setter and refresh()
// gives it its state.
QCheckBox* addSwitch(QVBoxLayout* rows, const QString& objectName, const QString& text, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(objectName);
    rows->addWidget(box);
    return box;
}

// The symbol is tinted once, with the parent's button text colour at the time of the call. Left
// alignment keeps the button at its natural width instead of stretching it across the section.
QPushButton* addButton(QVBoxLayout* rows, const QString& objectName, const QString& text, const QString& symbol,
                       const QString& help, QWidget* parent) {
    auto* button = new QPushButton(symbolIcon(symbol, 14, parent->palette().color(QPalette::ButtonText)), text, parent);
    button->setObjectName(objectName);
    button->setToolTip(help);
    rows->addWidget(button, 0, Qt::AlignLeft);
    return button;
}

} // namespace

GeneralTab::GeneralTab(const SettingsServices& services, QWidget* parent) : QWidget(parent), m_services(services) {
    // A reference to the settings object behind the services, not a copy, so the setters bound
    // below change the shared settings.
    AppSettings& settings = m_services.settings;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(14);

    const settings_form::Section general =
        settings_form::makeSection(QStringLiteral("generalSection"), QStringLiteral("General"), {}, this);
    m_launchAtLogin = addSwitch(general.rows, QStringLiteral("launchAtLogin"),
                                QStringLiteral("Launch Quorvel at login"), general.box);
    // The switch shows what the system reports; when the login item could not be written, this says why.
    m_loginItemProblem = new QLabel(general.box);
    // The message is shown as plain text, so nothing in it is read as markup, and it wraps instead
    // of widening the tab. refresh() hides the label while there is no message.
    m_loginItemProblem->setObjectName(QStringLiteral("loginItemProblem"));
    m_loginItemProblem->setTextFormat(Qt::PlainText);
    m_loginItemProblem->setWordWrap(true);
    QPalette orange = m_loginItemProblem->palette();
    orange.setColor(QPalette::WindowText, text_colours::warningText(orange));
    m_loginItemProblem->setPalette(orange);
    general.rows->addWidget(m_loginItemProblem);
    m_showInDock = addSwitch(general.rows, QStringLiteral("showInDock"), QStringLiteral("Show in Dock"), general.box);
    m_quitProfiles = addSwitch(general.rows, QStringLiteral("quitProfilesWithApp"),
                               QStringLiteral("Quit profiles when Quorvel quits"), general.box);
    layout->addWidget(general.widget);

    const settings_form::Section shortcuts =
        settings_form::makeSection(QStringLiteral("shortcutsSection"), QStringLiteral("Shortcuts"), {}, this);
    m_shortcuts = addSwitch(shortcuts.rows, QStringLiteral("profileShortcuts"),
                            QStringLiteral("Global shortcuts ⌃⌥1 … ⌃⌥9 open profile 1 … 9"), shortcuts.box);
    layout->addWidget(shortcuts.widget);

    const settings_form::Section icons = settings_form::makeSection(
        QStringLiteral("iconsSection"), QStringLiteral("Icons"),
        QStringLiteral("Each profile runs from its own space-free copy of the app (an APFS clone) so it gets its own "
                       "Dock tile and ⌘-Tab entry. Each profile picks its Dock icon on its page: Claude's original "
                       "icon labelled with the profile name (the default for new profiles), or Quorvel's badge in the "
                       "profile's color and symbol. The original app is never modified."),
        this);
    m_profileIcons = addSwitch(icons.rows, QStringLiteral("useProfileIcons"),
                               QStringLiteral("Own icon and color per profile"), icons.box);
    // Kept as a member, unlike the refresh button below, because refresh() hides it while there is
    // no backup to restore.
    m_restoreDock =
        addButton(icons.rows, QStringLiteral("restoreDock"), QStringLiteral("Restore My Dock from Backup"),
                  QStringLiteral("arrow.uturn.backward"),
                  QStringLiteral("Quorvel saves a copy of your pinned Dock apps before it changes them. This puts the "
                                 "newest copy back and restarts the Dock."),
                  icons.box);
    QPushButton* refreshDock =
        addButton(icons.rows, QStringLiteral("refreshDock"), QStringLiteral("Refresh Dock Icons"),
                  QStringLiteral("arrow.clockwise"),
                  QStringLiteral("Clears the Dock's saved icon pictures and restarts the Dock (it blinks once). Use it "
                                 "if a profile's Dock icon looks out of date."),
                  icons.box);
    layout->addWidget(icons.widget);

    // This section gets the update service and the clock directly and is not touched by refresh()
    // here.
    auto* updates = new UpdatesSettingsSection(m_services.updates, m_services.clock, this);
    // Its edges line up with the sections above.
    updates->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(updates);
    layout->addStretch();

    // A switch shows the setting, never its own state: what the setter really did is what it shows afterwards.
    const auto bind = [this](QCheckBox* box, const std::function<void(bool)>& set) {
        // The setter is captured by value, because the std::function passed to bind is a temporary
        // that is gone once bind returns. clicked, unlike toggled, is not emitted by setChecked(),
        // so refresh() does not call the setters again. If turning a switch on has no effect, the
        // click ticks the box, the setting still reads false, and refresh() clears the box.
        connect(box, &QCheckBox::clicked, this, [this, set](bool on) {
            set(on);
            refresh();
        });
    };
    // Capturing the local reference refers to the settings object itself, so these lambdas stay
    // valid after the constructor returns, for as long as the settings live.
    bind(m_launchAtLogin, [&settings](bool on) { settings.setLaunchAtLogin(on); });
    bind(m_showInDock, [&settings](bool on) { settings.setShowInDock(on); });
    bind(m_quitProfiles, [&settings](bool on) { settings.setQuitProfilesWithApp(on); });
    bind(m_shortcuts, [&settings](bool on) { settings.setProfileShortcuts(on); });
    bind(m_profileIcons, [&settings](bool on) { settings.setUseProfileIcons(on); });
    connect(m_restoreDock, &QPushButton::clicked, this, [this] { m_services.restoreLatestDockBackup(); });
    connect(refreshDock, &QPushButton::clicked, this, [this] { m_services.restartDock(); });
    // Runs after all the widgets exist, since refresh() uses them unchecked; until this call the
    // switches are unticked and the restore button is not yet hidden.
    refresh();
}

// Writes every switch from the settings, not just the one clicked, so a setter that also changes
// another setting is shown correctly.
void GeneralTab::refresh() {
    const AppSettings& settings = m_services.settings;
    m_launchAtLogin->setChecked(settings.launchAtLogin());
    m_loginItemProblem->setText(settings.loginItemProblem());
    // An empty message means there is no problem to report; hiding the label then leaves no blank
    // row under the login switch.
    m_loginItemProblem->setHidden(settings.loginItemProblem().isEmpty());
    m_showInDock->setChecked(settings.showInDock());
    m_quitProfiles->setChecked(settings.quitProfilesWithApp());
    m_shortcuts->setChecked(settings.profileShortcuts());
    m_profileIcons->setChecked(settings.useProfileIcons());
    // The backup is looked up on each refresh, so a first backup made while the tab is open brings
    // the button up at the next refresh, not at once.
    m_restoreDock->setHidden(!m_services.hasDockBackup());
}

} // namespace quorvel
