/*
 * Checks `HotKeys` against a fake backend, without any real keyboard. Enabling registers nine
 * numbered keys with the backend and leaves it a handler, which the tests call to stand for a key
 * press. A press is turned into a position in the store's profile list, and the callback adds the
 * name of the opened profile to `opened`. Opening is queued, so the tests must let the event loop
 * run before they look at that list.
 */
#include "services/hotkeys/hot_keys.h"

#include "fake_clock.h"
#include "hang_deadline.h"
#include "hook_recorder.h"
#include "profiles/profile_store.h"
#include "test_home.h"

#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

namespace quorvel {
namespace {

using testsupport::FakeClock;
using testsupport::HookRecorder;

// A hot-key service that records what is held and lets the test press keys and refuse numbers.
class FakeHotKeyBackend final : public HotKeyBackend {
public:
    // The default comparison covers all four fields, so one `EXPECT_EQ` checks a whole
    // registration.
    struct Registration {
        quint32 keyCode;
        quint32 modifiers;
        quint32 signature;
        quint32 number;
        friend bool operator==(const Registration&, const Registration&) = default;
    };

    // A refused number uses up no reference. References rise from 1, so going through the map by
    // key gives the order of registration, which the test of the nine keys relies on.
    std::optional<HotKeyRef> registerHotKey(quint32 keyCode, quint32 modifiers, HotKeyID id) override {
        if (refused.contains(id.number))
            return std::nullopt;
        const HotKeyRef ref = ++lastRef;
        held.emplace(ref, Registration{keyCode, modifiers, id.signature, id.number});
        return ref;
    }
    void unregisterHotKey(HotKeyRef ref) override { held.erase(ref); }
    void installHandler(Handler installed) override {
        // A later handler replaces the earlier one. The count is what reveals a second
        // installation.
        ++handlersInstalled;
        handler = std::move(installed);
    }

    std::set<quint32> refused;
    std::map<HotKeyRef, Registration> held;
    // Stays empty until keys are first enabled, so a test may call it only after
    // `setEnabled(true)`.
    Handler handler;
    int handlersInstalled = 0;
    HotKeyRef lastRef = 0;
};

class HotKeysTest : public ::testing::Test {
protected:
    HotKeysTest()
        : clock(QDateTime::currentDateTimeUtc()),
          store(testsupport::home() + QStringLiteral("/profiles.json"), testsupport::home() + QStringLiteral("/P"),
                clock, recorder.hooks),
          hotKeys(backend, store, [this](const Profile& profile) { opened.append(profile.name); }) {}

    // Replaces the whole list with `P1` to `Pn`, so a name tells its one-based position.
    void makeProfiles(int count) {
        QList<Profile> profiles;
        for (int index = 1; index <= count; ++index) {
            Profile profile;
            profile.id = QUuid::createUuid();
            profile.name = QStringLiteral("P%1").arg(index);
            profiles.append(profile);
        }
        store.setProfiles(profiles);
    }

    FakeClock clock;
    HookRecorder recorder;
    ProfileStore store;
    FakeHotKeyBackend backend;
    QStringList opened;
    // Must stay last: members are built in this order, and it needs the store and the backend. It
    // is also destroyed first, while both still exist.
    HotKeys hotKeys;
};

TEST_F(HotKeysTest, RegistersTheNineDigitKeysWithControlOptionInOrder) {
    hotKeys.setEnabled(true);
    // Four characters packed into one number, the first in the highest byte.
    const quint32 qvhk = ('Q' << 24) | ('V' << 16) | ('H' << 8) | 'K';
    // The entry for digit n is at n - 1. The codes don't follow the digits: 5 has 23 and 6 has 22,
    // so they can't be computed from the first.
    const std::vector<quint32> keyCodes{18, 19, 20, 21, 23, 22, 26, 28, 25};
    ASSERT_EQ(backend.held.size(), 9u);
    auto held = backend.held.begin();
    for (quint32 number = 1; number <= 9; ++number, ++held)
        EXPECT_EQ(held->second, (FakeHotKeyBackend::Registration{keyCodes[number - 1], 0x1800, qvhk, number}));
}

TEST_F(HotKeysTest, SwitchingKeepsAtMostNineRegistrationsAndOneHandler) {
    hotKeys.setEnabled(false);
    EXPECT_TRUE(backend.held.empty());
    // Switching off what was never on must not install the handler either.
    EXPECT_FALSE(hotKeys.handlerInstalled());
    EXPECT_EQ(backend.handlersInstalled, 0);

    hotKeys.setEnabled(true);
    // Enabling twice must neither register the keys again nor add a second handler.
    hotKeys.setEnabled(true);
    EXPECT_EQ(backend.held.size(), 9u);
    EXPECT_EQ(hotKeys.refs().size(), 9);
    EXPECT_EQ(backend.handlersInstalled, 1);

    hotKeys.setEnabled(false);
    EXPECT_TRUE(backend.held.empty());
    EXPECT_TRUE(hotKeys.refs().isEmpty());
    // The handler stays in place when the keys are released, which is why the next enabling leaves
    // the count at 1.
    EXPECT_TRUE(hotKeys.handlerInstalled());

    hotKeys.setEnabled(true);
    EXPECT_EQ(backend.held.size(), 9u);
    EXPECT_EQ(backend.handlersInstalled, 1);
}

TEST_F(HotKeysTest, AKeyTakenElsewhereLeavesAnEmptyEntryAndTheOthersWork) {
    // Key 3 belongs to index 2. Its entry stays in the list as an empty one, so the other entries
    // keep their place at number - 1.
    backend.refused = {3};
    makeProfiles(3);
    hotKeys.setEnabled(true);
    const auto refs = hotKeys.refs();
    ASSERT_EQ(refs.size(), 9);
    for (int index = 0; index < 9; ++index)
        EXPECT_EQ(refs[index].has_value(), index != 2) << index;
    backend.handler({HotKeys::signature, 2});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (opened) == (QStringList{QStringLiteral("P2")}); }, testsupport::hangDeadlineMs));
}

TEST_F(HotKeysTest, APressOpensTheProfileAtThatPositionOnTheMainThreadLater) {
    struct Case {
        int profiles;
        quint32 number;
        QString expected; // empty: nothing opens
    };
    // Covers a key with a profile, a key past the end of the list, both ends of the range 1 to 9,
    // and the numbers 0 and 10 just outside it.
    const std::vector<Case> cases{
        {3, 2, QStringLiteral("P2")},
        {1, 2, {}},
        {12, 9, QStringLiteral("P9")},
        {12, 1, QStringLiteral("P1")},
        {3, 0, {}} /* the id could not be read */,
        {3, 10, {}},
    };
    hotKeys.setEnabled(true);
    for (const Case& c : cases) {
        // The keys stay enabled while the list changes under them, so each case also depends on
        // the current list being read.
        makeProfiles(c.profiles);
        opened.clear();
        backend.handler({HotKeys::signature, c.number});
        EXPECT_TRUE(opened.isEmpty()) << "opened inside the handler";
        // The queued task has run once the event loop has gone round.
        QCoreApplication::processEvents();
        EXPECT_EQ(opened, c.expected.isEmpty() ? QStringList{} : QStringList{c.expected})
            << c.profiles << " profiles, key " << c.number;
    }
}

TEST_F(HotKeysTest, TheListIsReadWhenTheKeyIsHandledSoReorderingCountsAtOnce) {
    makeProfiles(3);
    hotKeys.setEnabled(true);
    QList<Profile> reordered = store.profiles();
    // Position 1 now holds `P2`. A list remembered from the time of enabling would open `P1`
    // instead.
    std::swap(reordered[0], reordered[1]);
    store.setProfiles(reordered);
    backend.handler({HotKeys::signature, 1});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (opened) == (QStringList{QStringLiteral("P2")}); }, testsupport::hangDeadlineMs));
}

} // namespace
} // namespace quorvel
