#pragma once

#include "platform/hot_key_backend.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

namespace quorvel {

class ProfileStore;
struct Profile;

// Control+Option+1 to 9, system-wide: each opens the profile at that position of the profile list, read at the
// moment of the press. Keys another program holds are simply left out; nothing is reported.
class HotKeys final : public QObject {
    Q_OBJECT

public:
    // Opens a profile or brings it to the front.
    using OpenAction = std::function<void(const Profile&)>;

    // The signature in every hot-key id: "QVHK".
    static constexpr quint32 signature = 0x5156484B;
    // Control plus Option.
    static constexpr quint32 modifiers = HotKeyBackend::controlModifier | HotKeyBackend::optionModifier;

    // The instance on the app's display and profile store. Its presses go to openProfileAction(), which the app
    // wires to its engine.
    static HotKeys& shared();
    static OpenAction& openProfileAction();

    HotKeys(HotKeyBackend& backend, ProfileStore& store, OpenAction open, QObject* parent = nullptr);

    // Removes every registration and, when on, registers the nine keys again. Installs the press handler the first
    // time it is on; the handler then stays for the life of the process.
    void setEnabled(bool on);

    // What the nine registrations returned, in order; an entry is none where the key was not taken.
    QList<std::optional<HotKeyRef>> refs() const { return m_refs; }
    bool handlerInstalled() const { return m_handlerInstalled; }

    // The press handler: only schedules the opening on the main thread, after the handler has returned.
    void handleHotKey(HotKeyID id);

private:
    HotKeyBackend& m_backend;
    ProfileStore& m_store;
    OpenAction m_open;
    QList<std::optional<HotKeyRef>> m_refs;
    bool m_handlerInstalled = false;
};

} // namespace quorvel
