/*
 * Checks the X11 backend with real key events on a virtual display. `HotKeys` registers its keys
 * through one connection, while `OtherClient` types through a second one or takes a combination
 * for itself. The server passes a press to the backend, and the name of the opened profile ends up
 * in `opened`. Since that goes through another process and the event loop, the tests wait for the
 * expected list. A last test covers displays that can't be reached.
 */
#include "services/hotkeys/hot_keys.h"

#include "fake_clock.h"
#include "hang_deadline.h"
#include "hook_recorder.h"
#include "profiles/profile_store.h"
#include "test_home.h"
#include "virtual_display.h"

#include <QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

namespace quorvel {
namespace {

using testsupport::FakeClock;
using testsupport::HookRecorder;
using testsupport::VirtualDisplay;

// Keys that print no character need their X keysym numbers. Digits need none, as their keysym
// equals the character code, so `'2'` can be passed as it is.
constexpr xcb_keysym_t controlL = 0xffe3;
constexpr xcb_keysym_t altL = 0xffe9;
constexpr xcb_keysym_t numLock = 0xff7f;
constexpr xcb_keysym_t capsLock = 0xffe5;

// Another client of the display: it types through XTest and can take a key combination first.
class OtherClient final {
public:
    // `xcb_connect` doesn't return null on failure, so the error has to be asked for. The root
    // window is that of the first screen.
    explicit OtherClient(const QByteArray& display) : m_connection(xcb_connect(display.constData(), nullptr)) {
        EXPECT_FALSE(xcb_connection_has_error(m_connection));
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }
    ~OtherClient() {
        // The symbol table was made for this connection, so it is released before the connection
        // is closed.
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    xcb_keycode_t keycode(xcb_keysym_t keysym) {
        // The list is allocated with `malloc` and is the caller's to free. It ends with a zero, so
        // the first entry can be read even when the keysym is on no key; the result is then 0.
        std::unique_ptr<xcb_keycode_t, decltype(&std::free)> codes(xcb_key_symbols_get_keycode(m_symbols, keysym),
                                                                   &std::free);
        return codes ? codes.get()[0] : xcb_keycode_t(0);
    }

    // Presses the keys in order and releases them in reverse.
    void type(std::initializer_list<xcb_keysym_t> keysyms) {
        // The order matters: with `{controlL, altL, '2'}` both modifiers are already down when the
        // digit arrives, and they are still down when it is released.
        for (const xcb_keysym_t keysym : keysyms)
            xcb_test_fake_input(m_connection, XCB_KEY_PRESS, keycode(keysym), XCB_CURRENT_TIME, m_root, 0, 0, 0);
        for (auto it = std::rbegin(keysyms); it != std::rend(keysyms); ++it)
            xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, keycode(*it), XCB_CURRENT_TIME, m_root, 0, 0, 0);
        sync();
    }

    bool grabControlAlt(xcb_keysym_t keysym) {
        // The checked request waits for the server's verdict. The server refuses a combination
        // that another client has already grabbed, and that error becomes `false`. The grab covers
        // Control and Alt without any lock.
        std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(m_connection,
                              xcb_grab_key_checked(m_connection, 1, m_root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                                   keycode(keysym), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)),
            &std::free);
        return !error;
    }

    // The modifier and lock state of the keyboard, as the server sees it.
    uint16_t pointerState() {
        std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
            xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr), &std::free);
        return reply ? reply->mask : 0;
    }

private:
    // The reply itself is of no interest. The server handles a client's requests in order, so once
    // it answers, it has also handled the key events sent before.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_key_symbols_t* m_symbols = nullptr;
};

class X11HotKeysTest : public ::testing::Test {
protected:
    X11HotKeysTest()
        : clock(QDateTime::currentDateTimeUtc()),
          store(testsupport::home() + QStringLiteral("/profiles.json"), testsupport::home() + QStringLiteral("/P"),
                clock, recorder.hooks) {
        QList<Profile> profiles;
        for (int index = 1; index <= 3; ++index) {
            Profile profile;
            profile.id = QUuid::createUuid();
            profile.name = QStringLiteral("P%1").arg(index);
            profiles.append(profile);
        }
        store.setProfiles(profiles);
    }

    // The backend is used again by later calls, so it must outlive the result. The tests create it
    // first, which destroys it last.
    std::unique_ptr<HotKeys> makeHotKeys(HotKeyBackend& backend) {
        return std::make_unique<HotKeys>(backend, store, [this](const Profile& p) { opened.append(p.name); });
    }

    // Declared first, so the display is there before everything else in the fixture and goes away
    // after it.
    VirtualDisplay display;
    FakeClock clock;
    HookRecorder recorder;
    ProfileStore store;
    QStringList opened;
};

TEST_F(X11HotKeysTest, ControlAltTwoOpensTheSecondProfileWhateverTheLocksSay) {
    ASSERT_FALSE(display.name().isEmpty());
    const auto backend = createHotKeyBackend(display.name());
    const auto hotKeys = makeHotKeys(*backend);
    hotKeys->setEnabled(true);
    for (const auto& ref : hotKeys->refs())
        EXPECT_TRUE(ref.has_value());

    OtherClient keyboard(display.name());
    keyboard.type({controlL, altL, '2'});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (opened) == (QStringList{QStringLiteral("P2")}); }, testsupport::hangDeadlineMs));

    // Without Control the combination is not ours.
    keyboard.type({altL, '3'});
    keyboard.type({controlL, altL, '1'});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return (opened) == ((QStringList{QStringLiteral("P2"), QStringLiteral("P1")}));
        },
        testsupport::hangDeadlineMs));

    // One press and release leaves the lock on. The server compares the full modifier state with a
    // grab, so a grab for Control and Alt alone wouldn't match now.
    keyboard.type({numLock});
    ASSERT_NE(keyboard.pointerState() & XCB_MOD_MASK_2, 0) << "NumLock did not turn on";
    keyboard.type({controlL, altL, '3'});
    ASSERT_TRUE(QTest::qWaitFor([&] { return (opened.size()) == (3); }, testsupport::hangDeadlineMs));
    EXPECT_EQ(opened.last(), QStringLiteral("P3"));

    // NumLock is still on, so this press covers both locks together.
    keyboard.type({capsLock});
    ASSERT_NE(keyboard.pointerState() & XCB_MOD_MASK_LOCK, 0) << "CapsLock did not turn on";
    keyboard.type({controlL, altL, '2'});
    ASSERT_TRUE(QTest::qWaitFor([&] { return (opened.size()) == (4); }, testsupport::hangDeadlineMs));
    EXPECT_EQ(opened.last(), QStringLiteral("P2"));

    // Off: the keys go back to the other programs.
    hotKeys->setEnabled(false);
    // Only one client can hold a combination, so this grab succeeds only if the backend has really
    // given the key back.
    EXPECT_TRUE(keyboard.grabControlAlt('2'));
}

TEST_F(X11HotKeysTest, AKeyAnotherClientHoldsIsLeftEmptyAndTheOthersWork) {
    ASSERT_FALSE(display.name().isEmpty());
    OtherClient other(display.name());
    // The other client must be first, since the server leaves the combination to whoever grabbed
    // it earlier.
    ASSERT_TRUE(other.grabControlAlt('3'));

    const auto backend = createHotKeyBackend(display.name());
    const auto hotKeys = makeHotKeys(*backend);
    hotKeys->setEnabled(true);
    const auto refs = hotKeys->refs();
    ASSERT_EQ(refs.size(), 9);
    // Key 3 is at index 2 and must be the only empty entry; one refusal must not stop the
    // registrations after it.
    for (int index = 0; index < 9; ++index)
        EXPECT_EQ(refs[index].has_value(), index != 2) << index;

    other.type({controlL, altL, '2'});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (opened) == (QStringList{QStringLiteral("P2")}); }, testsupport::hangDeadlineMs));
}

TEST(X11HotKeysWithoutDisplay, EveryRegistrationFailsQuietly) {
    // With a display in the environment, the empty name below could lead to a real one and the
    // test would prove nothing.
    ASSERT_EQ(qgetenv("DISPLAY"), QByteArray());
    // An empty name, and a well-formed one whose display number should have no server behind it.
    for (const QByteArray& display : {QByteArray(), QByteArray(":987")}) {
        const auto backend = createHotKeyBackend(display);
        // The backend must still be created and usable without a connection. The failure shows
        // only as an empty result, the same answer as for a key that is taken.
        EXPECT_FALSE(backend->registerHotKey(19, HotKeys::modifiers, {HotKeys::signature, 2}).has_value());
    }
}

} // namespace
} // namespace quorvel
