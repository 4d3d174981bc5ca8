/*
 * Joins the profile store, the runner, the keep-awake control and the account addresses into what
 * the menu-bar window shows. It keeps no copy of their state: each getter reads them afresh, and a
 * signal from one of the four is passed on as changed, on which a listener reads again. Actions go
 * to the runner or the keep-awake control, or to the callbacks handed in at construction. The four
 * sources are held by reference and must outlive the model.
 */
#include "windows/menu_bar/menu_bar_model.h"

#include "profiles/profile_store.h"
#include "services/profile_services/profile_services.h"

namespace quorvel {

MenuBarModel::MenuBarModel(ProfileStore& store, ProfileRunner& runner, KeepAwakeControl& keepAwake,
                           AccountEmails& emails, MenuBarActions actions, QObject* parent)
    : QObject(parent), m_store(store), m_runner(runner), m_keepAwake(keepAwake), m_emails(emails),
      m_actions(std::move(actions)) {
    connect(&m_store, &ProfileStore::profilesChanged, this, &MenuBarModel::changed);
    connect(&m_runner, &ProfileRunner::runningChanged, this, &MenuBarModel::changed);
    connect(&m_keepAwake, &KeepAwakeControl::activeChanged, this, &MenuBarModel::changed);
    connect(&m_emails, &AccountEmails::emailsChanged, this, &MenuBarModel::changed);
}

QString MenuBarModel::runningCount() const {
    // The empty string for zero is what the view tests to hide its count, so "0 running" must not
    // be returned.
    const qsizetype count = m_runner.runningIds().size();
    return count == 0 ? QString() : QString::number(count) + QStringLiteral(" running");
}

QList<MenuBarRow> MenuBarModel::rows() const {
    // Taken once before the loop, so that all rows are judged against the same set of running
    // profiles.
    const QSet<QUuid> running = m_runner.runningIds();
    QList<MenuBarRow> rows;
    for (const Profile& profile : m_store.profiles()) {
        const bool runs = running.contains(profile.id);
        const std::optional<QString> email = m_emails.email(profile.desktopDir);
        // A known address wins even while the profile runs; the running flag is passed on
        // separately, so that state is not lost.
        rows.append({profile, runs, email ? *email : runs ? QStringLiteral("Running") : QStringLiteral("Not running")});
    }
    return rows;
}

bool MenuBarModel::hasProfiles() const {
    return !m_store.profiles().isEmpty();
}

bool MenuBarModel::openAllEnabled() const {
    // Does not look at what runs: with every profile already open this is still true.
    return hasProfiles();
}

bool MenuBarModel::quitAllEnabled() const {
    return !m_runner.runningIds().isEmpty();
}

bool MenuBarModel::keepAwakeOn() const {
    return m_keepAwake.active();
}

QString MenuBarModel::keepAwakeTitle() const {
    return keepAwakeOn() ? QStringLiteral("Keep Awake: On") : QStringLiteral("Keep Awake");
}

QList<KeepAwakeChoice> MenuBarModel::keepAwakeChoices() const {
    QList<KeepAwakeChoice> choices;
    // This entry and "Until turned off" both have no minutes, so only turnsOff tells them apart.
    if (keepAwakeOn())
        choices.append({QStringLiteral("Turn Off"), true, std::nullopt});
    choices.append({QStringLiteral("1 hour"), false, 60});
    choices.append({QStringLiteral("4 hours"), false, 240});
    choices.append({QStringLiteral("8 hours"), false, 480});
    choices.append({QStringLiteral("Until turned off"), false, std::nullopt});
    return choices;
}

void MenuBarModel::open(const Profile& profile) {
    m_runner.open(profile);
}

void MenuBarModel::quit(const Profile& profile) {
    m_runner.quit(profile);
}

void MenuBarModel::openInTerminal(const Profile& profile) {
    // Calling an empty std::function throws, hence the test here and in the other callback actions
    // below.
    if (m_actions.openInTerminal)
        m_actions.openInTerminal(profile);
}

void MenuBarModel::openAll() {
    m_runner.openAll();
}

void MenuBarModel::quitAll() {
    m_runner.quitAll();
}

void MenuBarModel::choose(const KeepAwakeChoice& choice) {
    // Must be tested before minutes is used, or "Turn Off" would start keep-awake with no
    // duration. "4 hours" passes 240; "Until turned off" passes nullopt.
    if (choice.turnsOff)
        m_keepAwake.stop();
    else
        m_keepAwake.start(choice.minutes);
}

void MenuBarModel::manageProfiles() {
    if (m_actions.openMainWindow)
        m_actions.openMainWindow();
}

void MenuBarModel::openSettings() {
    if (m_actions.openSettings)
        m_actions.openSettings();
}

void MenuBarModel::quitApp() {
    if (m_actions.quitApp)
        m_actions.quitApp();
}

} // namespace quorvel
