/*
 * Opens profiles from system-wide digit keys. setEnabled registers each key with its digit as the
 * id's number. A press brings that id to handleHotKey, which looks the profile up on a later turn
 * of the event loop.
 */
#include "services/hotkeys/hot_keys.h"

#include "profiles/profile_store.h"

#include <QTimer>

#include <array>
#include <memory>

namespace quorvel {
namespace {

// The virtual key codes of the digit keys 1 to 9 of the main keyboard, by key position, so not in numeric order.
constexpr std::array<quint32, 9> digitKeyCodes{18, 19, 20, 21, 23, 22, 26, 28, 25};

} // namespace

// Empty until the app assigns it; shared() reads it at each press, so it may be wired later.
HotKeys::OpenAction& HotKeys::openProfileAction() {
    static OpenAction action;
    return action;
}

HotKeys& HotKeys::shared() {
    static const std::unique_ptr<HotKeyBackend> backend = createHotKeyBackend();
    static HotKeys hotKeys(*backend, ProfileStore::shared(), [](const Profile& profile) {
        if (openProfileAction())
            openProfileAction()(profile);
    });
    return hotKeys;
}

HotKeys::HotKeys(HotKeyBackend& backend, ProfileStore& store, OpenAction open, QObject* parent)
    : QObject(parent), m_backend(backend), m_store(store), m_open(std::move(open)) {}

void HotKeys::setEnabled(bool on) {
    // Old registrations go first, so enabling twice does not ask for a key still held here.
    for (const auto& ref : std::as_const(m_refs)) {
        if (ref)
            m_backend.unregisterHotKey(*ref);
    }
    m_refs.clear();
    if (!on)
        return;
    if (!m_handlerInstalled) {
        m_backend.installHandler([this](HotKeyID id) { handleHotKey(id); });
        m_handlerInstalled = true;
    }
    for (quint32 number = 1; number <= digitKeyCodes.size(); ++number)
        m_refs.append(m_backend.registerHotKey(digitKeyCodes[number - 1], modifiers, {signature, number}));
}

void HotKeys::handleHotKey(HotKeyID id) {
    const qint64 index = qint64(id.number) - 1;
    QTimer::singleShot(0, this, [this, index] {
        const QList<Profile> profiles = m_store.profiles();
        // With three profiles, key 7 gives index 6 and does nothing.
        if (index >= 0 && index < profiles.size())
            m_open(profiles.at(index));
    });
}

} // namespace quorvel
