/*
 * Keeps five stored switches in memory and mirrors them to the user defaults. The constructor
 * registers fallback values and reads the switches once; after that their setters go through
 * assign, which updates the field, stores it, notes the change, applies any side effect and
 * signals last. The login item takes another path: its state is not stored here but asked of the
 * system again after an attempt to change it, and a failure is kept as text for the user.
 */
#include "profiles/app_settings.h"

#include "platform/activation_policy.h"
#include "platform/error.h"
#include "platform/login_item.h"
#include "platform/preferences_domain.h"
#include "profiles/failure_text.h"
#include "profiles/hooks.h"

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

const QString useProfileIconsKey = u"useProfileIcons"_s;
const QString showInDockKey = u"showInDock"_s;
const QString quitProfilesWithAppKey = u"quitProfilesWithApp"_s;
const QString routeSignInLinksKey = u"routeSignInLinks"_s;
const QString profileShortcutsKey = u"profileShortcuts"_s;

} // namespace

AppSettings& AppSettings::shared() {
    // The settings object keeps references to both helpers. Being constructed before it, these
    // statics are destroyed after it, so the references hold for its whole life.
    static const std::unique_ptr<LoginItem> loginItem = createLoginItem();
    static const std::unique_ptr<ActivationPolicy> activationPolicy = createActivationPolicy();
    static AppSettings settings(PreferencesDomain::standardUserDefaults(), *loginItem, *activationPolicy,
                                Hooks::shared());
    return settings;
}

AppSettings::AppSettings(PreferencesDomain& defaults, LoginItem& loginItem, ActivationPolicy& activationPolicy,
                         Hooks& hooks, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_loginItem(loginItem), m_activationPolicy(activationPolicy),
      m_hooks(hooks) {
    m_launchAtLogin = loginItemEnabled();
    // Must come before the reads below, which rely on these fallbacks for switches that were not
    // stored yet. The two switches left out start off.
    m_defaults.registerDefaults({
        {useProfileIconsKey, true},
        {showInDockKey, true},
        {routeSignInLinksKey, true},
    });
    m_useProfileIcons = m_defaults.boolValue(useProfileIconsKey);
    m_showInDock = m_defaults.boolValue(showInDockKey);
    m_quitProfilesWithApp = m_defaults.boolValue(quitProfilesWithAppKey);
    m_routeSignInLinks = m_defaults.boolValue(routeSignInLinksKey);
    m_profileShortcuts = m_defaults.boolValue(profileShortcutsKey);
}

void AppSettings::setUseProfileIcons(bool on) {
    assign(m_useProfileIcons, on, useProfileIconsKey, &AppSettings::useProfileIconsChanged);
}

void AppSettings::setShowInDock(bool on) {
    // The callback can ignore its argument because assign has already updated m_showInDock, which
    // applyActivationPolicy reads.
    assign(m_showInDock, on, showInDockKey, &AppSettings::showInDockChanged, [this](bool) { applyActivationPolicy(); });
}

void AppSettings::applyActivationPolicy() {
    m_activationPolicy.setPolicy(m_showInDock ? ActivationPolicy::Policy::regular
                                              : ActivationPolicy::Policy::accessory);
}

void AppSettings::setQuitProfilesWithApp(bool on) {
    assign(m_quitProfilesWithApp, on, quitProfilesWithAppKey, &AppSettings::quitProfilesWithAppChanged);
}

void AppSettings::setRouteSignInLinks(bool on) {
    assign(m_routeSignInLinks, on, routeSignInLinksKey, &AppSettings::routeSignInLinksChanged);
}

void AppSettings::setProfileShortcuts(bool on) {
    assign(m_profileShortcuts, on, profileShortcutsKey, &AppSettings::profileShortcutsChanged,
           [this](bool value) { m_hooks.setHotKeysEnabled(value); });
}

void AppSettings::setLaunchAtLogin(bool on) {
    try {
        if (on)
            m_loginItem.registerItem();
        else
            m_loginItem.unregisterItem();
        // Reached only when the call above did not throw, so an earlier problem stays until a
        // change succeeds.
        m_loginItemProblem.clear();
    } catch (const Error& error) {
        // The status read below shows where things stand.
        m_loginItemProblem = QStringLiteral("The login item couldn't be changed: ") + failureText(error);
    }
    // Asks the system instead of trusting the requested value: a call that returns normally may
    // still leave the item in a state other than enabled.
    m_launchAtLogin = loginItemEnabled();
    // Also when nothing changed: a switch the user turned and that did not take must be shown turned back.
    emit launchAtLoginChanged();
}

void AppSettings::renewLoginItem() {
    // Without this check, starting the app would register a login item that the user had turned
    // off.
    if (!m_launchAtLogin)
        return;
    try {
        m_loginItem.registerItem();
    } catch (const Error& error) {
        m_loginItemProblem =
            QStringLiteral("The login item couldn't be renewed for Quorvel as it runs now, so at login it may start "
                           "another copy of Quorvel, or none: ") +
            failureText(error);
        // The switch itself has not changed here; the signal makes views read loginItemProblem
        // again.
        emit launchAtLoginChanged();
    }
}

void AppSettings::assign(bool& field, bool on, const QString& key, void (AppSettings::*changed)(),
                         const std::function<void(bool)>& apply) {
    // Compared before the field is overwritten, as afterwards the two would be equal. Assigning
    // true over true therefore stores and applies the value again but emits nothing.
    const bool differs = field != on;
    field = on;
    try {
        m_defaults.setBool(key, on);
    } catch (const Error&) {
        // The value holds for this run; it is stored again with the next assignment.
    }
    // Runs even when storing failed, since the value in memory has been taken either way.
    m_hooks.noteLocalChange();
    if (apply)
        apply(on);
    // Last, so that a slot which assigns the switch again has the final word in memory, on disk and where it
    // applies.
    if (differs)
        emit(this->*changed)();
}

// A status other than enabled counts as off.
bool AppSettings::loginItemEnabled() const {
    return m_loginItem.status() == LoginItem::Status::enabled;
}

} // namespace quorvel
