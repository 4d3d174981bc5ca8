#pragma once

#include "profiles/profile_store.h"

#include "fake_clock.h"
#include "hook_recorder.h"
#include "test_home.h"

#include <QDateTime>
#include <QUuid>

#include <gtest/gtest.h>

namespace quorvel::testsupport {

// Profiles with folders in the temporary home, kept in a store of the test's own.
class SetupFixture : public ::testing::Test {
protected:
    FakeClock clock{QDateTime(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC)};
    HookRecorder recorder;
    ProfileStore store{home() + QStringLiteral("/data/profiles.json"), home() + QStringLiteral("/data/Profiles"), clock,
                       recorder.hooks};

    // A profile whose two folders are "<home>/<name> code" and "<home>/<name> desktop", added to the store.
    Profile addProfile(const QString& name) {
        Profile profile;
        profile.id = QUuid::createUuid();
        profile.name = name;
        profile.codeDir = home() + u'/' + name + QStringLiteral(" code");
        profile.desktopDir = home() + u'/' + name + QStringLiteral(" desktop");
        store.setProfiles(store.profiles() << profile);
        return profile;
    }
};

} // namespace quorvel::testsupport
