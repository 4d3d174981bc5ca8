#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// Which hot key fired: a four-character signature of the app and the number it gave at registration.
struct HotKeyID {
    quint32 signature = 0;
    quint32 number = 0;
};

// Names one registration; never 0.
using HotKeyRef = quint64;

// System-wide key combinations delivered to this app whatever application has the focus.
class HotKeyBackend {
public:
    // Modifier mask bits.
    static constexpr quint32 commandModifier = 0x0100;
    static constexpr quint32 shiftModifier = 0x0200;
    static constexpr quint32 optionModifier = 0x0800;
    static constexpr quint32 controlModifier = 0x1000;

    using Handler = std::function<void(HotKeyID)>;

    HotKeyBackend() = default;
    virtual ~HotKeyBackend() = default;
    HotKeyBackend(const HotKeyBackend&) = delete;
    HotKeyBackend& operator=(const HotKeyBackend&) = delete;

    // Takes the combination of a virtual key code (the digit keys of the main keyboard: 18 to 29) and modifiers;
    // none when another program holds it, the key is unknown or there is no display.
    virtual std::optional<HotKeyRef> registerHotKey(quint32 keyCode, quint32 modifiers, HotKeyID id) = 0;
    // Gives the combination back; an unknown reference is ignored.
    virtual void unregisterHotKey(HotKeyRef ref) = 0;
    // Sets the function called on the main thread, from the event loop, for every press of a registered
    // combination. Replaces an earlier handler.
    virtual void installHandler(Handler handler) = 0;
};

// The hot keys of the X display named (the $DISPLAY variable when empty); where there is none, every registration
// fails.
std::unique_ptr<HotKeyBackend> createHotKeyBackend(const QByteArray& display = {});

} // namespace quorvel
