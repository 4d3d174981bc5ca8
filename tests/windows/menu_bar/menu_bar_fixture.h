#pragma once

#include "fake_clock.h"
#include "fake_menu_bar_services.h"
#include "hook_recorder.h"

#include "profiles/profile_store.h"
#include "windows/menu_bar/menu_bar_model.h"

#include <QStringList>

#include <memory>

namespace quorvel::testsupport {

// A store in the temporary home, the fake engine, keep-awake and addresses, and a model over them whose outside
// actions are recorded.
struct MenuBarFixture {
    MenuBarFixture();

    // Adds profiles with these names to the store, in order, and returns them.
    QList<Profile> addProfiles(const QStringList& names);

    FakeClock clock{QDateTime(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC)};
    HookRecorder recorder;
    std::unique_ptr<ProfileStore> store;
    FakeProfileRunner runner;
    FakeKeepAwake keepAwake;
    FakeAccountEmails emails;
    QStringList actions;
    std::unique_ptr<MenuBarModel> model;
};

} // namespace quorvel::testsupport
