#pragma once

#include "profiles/profile.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class AccountEmails;
class KeepAwakeControl;
class ProfileRunner;
class ProfileStore;

// One profile as the menu-bar window lists it.
struct MenuBarRow {
    Profile profile;
    bool running = false;
    // The account's address when known, else whether the profile runs.
    QString caption;
};

// One entry of the keep-awake menu: a duration in minutes, none for "until turned off", or turning it off.
struct KeepAwakeChoice {
    QString title;
    bool turnsOff = false;
    std::optional<int> minutes;
};

// What the menu-bar window does that the rest of the app provides; an action left out does nothing.
struct MenuBarActions {
    std::function<void(const Profile&)> openInTerminal;
    std::function<void()> openMainWindow;
    std::function<void()> openSettings;
    std::function<void()> quitApp;
};

// Everything the menu-bar window shows and every action it takes, read from the store, the running profiles, the
// keep-awake state and the account addresses; changed fires when any of them changes.
class MenuBarModel final : public QObject {
    Q_OBJECT

public:
    MenuBarModel(ProfileStore& store, ProfileRunner& runner, KeepAwakeControl& keepAwake, AccountEmails& emails,
                 MenuBarActions actions, QObject* parent = nullptr);

    // "<n> running", or empty while nothing runs.
    QString runningCount() const;
    // Each call asks for the addresses again, which may start a search in the background.
    QList<MenuBarRow> rows() const;
    bool hasProfiles() const;
    bool openAllEnabled() const;
    bool quitAllEnabled() const;

    bool keepAwakeOn() const;
    QString keepAwakeTitle() const;
    QList<KeepAwakeChoice> keepAwakeChoices() const;

    void open(const Profile& profile);
    void quit(const Profile& profile);
    void openInTerminal(const Profile& profile);
    void openAll();
    void quitAll();
    void choose(const KeepAwakeChoice& choice);
    void manageProfiles();
    void openSettings();
    void quitApp();

signals:
    void changed();

private:
    ProfileStore& m_store;
    ProfileRunner& m_runner;
    KeepAwakeControl& m_keepAwake;
    AccountEmails& m_emails;
    MenuBarActions m_actions;
};

} // namespace quorvel
