#include "platform/hot_key_backend.h"

#include "platform/linux/xcb_display.h"

#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <array>
#include <cstdlib>
#include <map>
#include <vector>

namespace quorvel {
namespace {

// X11's keysym of the NumLock key; the digits' keysyms are their ASCII codes.
constexpr xcb_keysym_t numLockKeysym = 0xff7f;

using xcb::Connection;
using xcb::FreeReply;
using xcb::Reply;

struct FreeKeySymbols {
    void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
};

// The digit a virtual key code of the main keyboard stands for; the codes follow the key positions, not the digits.
std::optional<xcb_keysym_t> digitKeysym(quint32 keyCode) {
    static const std::map<quint32, char> digits{{29, '0'}, {18, '1'}, {19, '2'}, {20, '3'}, {21, '4'},
                                                {23, '5'}, {22, '6'}, {26, '7'}, {28, '8'}, {25, '9'}};
    const auto found = digits.find(keyCode);
    if (found == digits.end())
        return std::nullopt;
    return xcb_keysym_t(found->second);
}

std::optional<uint16_t> x11Modifiers(quint32 modifiers) {
    constexpr quint32 known = HotKeyBackend::commandModifier | HotKeyBackend::shiftModifier |
                              HotKeyBackend::optionModifier | HotKeyBackend::controlModifier;
    if (modifiers & ~known)
        return std::nullopt;
    uint16_t mask = 0;
    if (modifiers & HotKeyBackend::controlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & HotKeyBackend::optionModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & HotKeyBackend::shiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & HotKeyBackend::commandModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

class NoDisplayHotKeys final : public HotKeyBackend {
public:
    std::optional<HotKeyRef> registerHotKey(quint32, quint32, HotKeyID) override { return std::nullopt; }
    void unregisterHotKey(HotKeyRef) override {}
    void installHandler(Handler) override {}
};

// Passive key grabs on the root window of our own connection to the display, read through a socket notifier on
// the main thread. Each combination is grabbed with every state of CapsLock and NumLock, since X11 counts the
// locks as modifiers and a grab without them would miss presses while a lock is on.
class X11HotKeys final : public HotKeyBackend {
public:
    X11HotKeys(Connection connection, xcb_window_t root)
        : m_connection(std::move(connection)), m_root(root), m_symbols(xcb_key_symbols_alloc(m_connection.get())),
          m_numLock(numLockMask()), m_notifier(xcb_get_file_descriptor(m_connection.get()), QSocketNotifier::Read) {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, &m_notifier, [this] { readEvents(); });
    }

    ~X11HotKeys() override {
        for (const auto& [ref, grab] : m_grabs)
            ungrab(grab);
        xcb_flush(m_connection.get());
    }

    std::optional<HotKeyRef> registerHotKey(quint32 keyCode, quint32 modifiers, HotKeyID id) override {
        const auto keysym = digitKeysym(keyCode);
        const auto mask = x11Modifiers(modifiers);
        if (!keysym || !mask || !m_symbols)
            return std::nullopt;
        const xcb_keycode_t keycode = firstKeycode(*keysym);
        if (keycode == XCB_NO_SYMBOL)
            return std::nullopt;
        Grab grab{keycode, *mask, id, {}};
        bool taken = true;
        for (const uint16_t locks : lockStates()) {
            const uint16_t modifiersWithLocks = *mask | locks;
            Reply<xcb_generic_error_t> error(xcb_request_check(
                m_connection.get(), xcb_grab_key_checked(m_connection.get(), 1, m_root, modifiersWithLocks, keycode,
                                                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
            if (error) {
                taken = false;
                break;
            }
            grab.grabbed.push_back(modifiersWithLocks);
        }
        // Replies were read while checking, and events that came with them sit in the queue without waking the
        // notifier.
        QTimer::singleShot(0, &m_notifier, [this] { readEvents(); });
        if (!taken) {
            ungrab(grab);
            xcb_flush(m_connection.get());
            return std::nullopt;
        }
        const HotKeyRef ref = ++m_lastRef;
        m_grabs.emplace(ref, std::move(grab));
        return ref;
    }

    void unregisterHotKey(HotKeyRef ref) override {
        const auto found = m_grabs.find(ref);
        if (found == m_grabs.end())
            return;
        ungrab(found->second);
        m_grabs.erase(found);
        xcb_flush(m_connection.get());
    }

    void installHandler(Handler handler) override { m_handler = std::move(handler); }

private:
    struct Grab {
        xcb_keycode_t keycode;
        uint16_t modifiers;
        HotKeyID id;
        std::vector<uint16_t> grabbed;
    };

    std::array<uint16_t, 4> lockStates() const {
        return {0, XCB_MOD_MASK_LOCK, m_numLock, uint16_t(XCB_MOD_MASK_LOCK | m_numLock)};
    }

    void ungrab(const Grab& grab) {
        for (const uint16_t modifiers : grab.grabbed)
            xcb_ungrab_key(m_connection.get(), grab.keycode, m_root, modifiers);
    }

    xcb_keycode_t firstKeycode(xcb_keysym_t keysym) {
        std::unique_ptr<xcb_keycode_t, FreeReply> keycodes(xcb_key_symbols_get_keycode(m_symbols.get(), keysym));
        return keycodes ? keycodes.get()[0] : xcb_keycode_t(XCB_NO_SYMBOL);
    }

    // The modifier bit the keyboard map gives the NumLock key; Mod2 on nearly every setup.
    uint16_t numLockMask() {
        const xcb_keycode_t numLock = m_symbols ? firstKeycode(numLockKeysym) : xcb_keycode_t(XCB_NO_SYMBOL);
        Reply<xcb_get_modifier_mapping_reply_t> mapping(
            xcb_get_modifier_mapping_reply(m_connection.get(), xcb_get_modifier_mapping(m_connection.get()), nullptr));
        if (mapping && numLock != XCB_NO_SYMBOL) {
            const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(mapping.get());
            const int perModifier = mapping->keycodes_per_modifier;
            for (int modifier = 0; modifier < 8; ++modifier) {
                for (int slot = 0; slot < perModifier; ++slot) {
                    if (keycodes[modifier * perModifier + slot] == numLock)
                        return uint16_t(1u << modifier);
                }
            }
        }
        return XCB_MOD_MASK_2;
    }

    void readEvents() {
        while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection.get())}) {
            if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
                continue;
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
            // The low byte holds the keyboard modifiers; the pointer buttons above it do not matter.
            const uint16_t relevant = press->state & 0xff & ~(XCB_MOD_MASK_LOCK | m_numLock);
            for (const auto& [ref, grab] : m_grabs) {
                if (grab.keycode == press->detail && grab.modifiers == relevant && m_handler)
                    m_handler(grab.id);
            }
        }
    }

    Connection m_connection;
    xcb_window_t m_root;
    std::unique_ptr<xcb_key_symbols_t, FreeKeySymbols> m_symbols;
    uint16_t m_numLock;
    QSocketNotifier m_notifier;
    Handler m_handler;
    std::map<HotKeyRef, Grab> m_grabs;
    HotKeyRef m_lastRef = 0;
};

} // namespace

std::unique_ptr<HotKeyBackend> createHotKeyBackend(const QByteArray& name) {
    auto display = xcb::connectToDisplay(name);
    if (!display)
        return std::make_unique<NoDisplayHotKeys>();
    return std::make_unique<X11HotKeys>(std::move(display->connection), display->root);
}

} // namespace quorvel
