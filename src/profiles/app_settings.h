#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace quorvel {

class ActivationPolicy;
class LoginItem;
class PreferencesDomain;
struct Hooks;

// The app-wide switches, stored in the user defaults under their own names, and the state of the login item.
// Assigning a switch stores it and applies it, every time, also when the value does not change; the change
// signals of the switches fire only on real changes, after the value is stored and applied. launchAtLoginChanged
// fires after every setLaunchAtLogin, so that a view shows the switch jump back when the login item did not take.
class AppSettings final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool useProfileIcons READ useProfileIcons WRITE setUseProfileIcons NOTIFY useProfileIconsChanged)
    Q_PROPERTY(bool showInDock READ showInDock WRITE setShowInDock NOTIFY showInDockChanged)
    Q_PROPERTY(bool quitProfilesWithApp READ quitProfilesWithApp WRITE setQuitProfilesWithApp NOTIFY
                   quitProfilesWithAppChanged)
    Q_PROPERTY(bool routeSignInLinks READ routeSignInLinks WRITE setRouteSignInLinks NOTIFY routeSignInLinksChanged)
    Q_PROPERTY(bool profileShortcuts READ profileShortcuts WRITE setProfileShortcuts NOTIFY profileShortcutsChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY launchAtLoginChanged)

public:
    // The app's settings over its user defaults, its autostart entry and its windows. Needs the application object.
    static AppSettings& shared();

    // Reads the switches without applying any of them.
    AppSettings(PreferencesDomain& defaults, LoginItem& loginItem, ActivationPolicy& activationPolicy, Hooks& hooks,
                QObject* parent = nullptr);

    bool useProfileIcons() const { return m_useProfileIcons; }
    bool showInDock() const { return m_showInDock; }
    bool quitProfilesWithApp() const { return m_quitProfilesWithApp; }
    bool routeSignInLinks() const { return m_routeSignInLinks; }
    bool profileShortcuts() const { return m_profileShortcuts; }
    bool launchAtLogin() const { return m_launchAtLogin; }
    // Why the login item could not be written the last time it was, for the user; empty once a write succeeded.
    QString loginItemProblem() const { return m_loginItemProblem; }

    void setUseProfileIcons(bool on);
    // Also switches the app between a regular app and a menu-bar-only one.
    void setShowInDock(bool on);
    // Sets the app's activation policy from showInDock without storing anything: once, at start.
    void applyActivationPolicy();
    void setQuitProfilesWithApp(bool on);
    // Only the switch: claiming or handing back the "claude" links is the engine's business.
    void setRouteSignInLinks(bool on);
    // Also turns the global hot keys on or off.
    void setProfileShortcuts(bool on);

    // Registers or unregisters the login item, then shows what the system reports; a failure leaves the switch as
    // it was and its reason in loginItemProblem.
    void setLaunchAtLogin(bool on);
    // While the login item is on, writes it again for this app as it runs now, so that an app the user moved is the
    // one started at login; once, at start. A failure leaves the entry as it was and says so in loginItemProblem:
    // the switch still reads on, yet the entry may start another copy of the app, or none.
    void renewLoginItem();

signals:
    void useProfileIconsChanged();
    void showInDockChanged();
    void quitProfilesWithAppChanged();
    void routeSignInLinksChanged();
    void profileShortcutsChanged();
    void launchAtLoginChanged();

private:
    // Takes the value, stores it under key, notes the change for sync, applies it, then announces a change.
    void assign(bool& field, bool on, const QString& key, void (AppSettings::*changed)(),
                const std::function<void(bool)>& apply = {});
    bool loginItemEnabled() const;

    PreferencesDomain& m_defaults;
    LoginItem& m_loginItem;
    ActivationPolicy& m_activationPolicy;
    Hooks& m_hooks;
    bool m_launchAtLogin = false;
    QString m_loginItemProblem;
    bool m_useProfileIcons = true;
    bool m_showInDock = true;
    bool m_quitProfilesWithApp = false;
    bool m_routeSignInLinks = true;
    bool m_profileShortcuts = false;
};

} // namespace quorvel
