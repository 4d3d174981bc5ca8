#include "platform/file_ops.h"
#include "platform/item_identity.h"
#include "platform/preferences_domain.h"
#include "profiles/app_paths.h"
#include "profiles/data/operation_record.h"
#include "profiles/profile_store.h"

#include "fake_clock.h"
#include "fixture_app.h"
#include "hang_deadline.h"
#include "hook_recorder.h"
#include "leftover_processes.h"
#include "test_home.h"
#include "virtual_display.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::entriesOf;
using testsupport::home;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

QList<Profile> storedProfiles() {
    testsupport::FakeClock clock{QDateTime::currentDateTimeUtc()};
    testsupport::HookRecorder recorder;
    return ProfileStore(paths::profilesFileURL(), paths::profilesRootURL(), clock, recorder.hooks).profiles();
}

// Starts the built app with the links and waits until its start-up task has run: it has made itself the handler of
// its own links again.
void startApp(QProcess& app, const QStringList& links = {}) {
    const QString handlers = home() + u"/.config/mimeapps.list"_s;
    files::tryRemoveItem(handlers);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(QUORVEL_APP), links);
    ASSERT_TRUE(app.waitForStarted(quorvel::testsupport::hangDeadlineMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return app.state() != QProcess::Running || files::readAll(handlers, files::readLimit::text)
                                                           .value_or(QByteArray())
                                                           .contains("x-scheme-handler/quorvel");
        },
        quorvel::testsupport::hangDeadlineMs));
    ASSERT_EQ(app.state(), QProcess::Running);
}

// Ends the app as the desktop asks an app to, and waits until every profile it opened has quit with it.
void endApp(QProcess& app) {
    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(quorvel::testsupport::hangDeadlineMs));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(QTest::qWaitFor([] { return testsupport::processesUsing(home()).isEmpty(); },
                                quorvel::testsupport::hangDeadlineMs));
}

// The terminal the app was started from closes: the app ends the way its Quit ends it, not killed by the signal.
TEST(CutOffOperations, AHangUpEndsTheAppTheWayItsQuitDoes) {
    QProcess app;
    ASSERT_NO_FATAL_FAILURE(startApp(app));
    ::kill(pid_t(app.processId()), SIGHUP);
    ASSERT_TRUE(app.waitForFinished(quorvel::testsupport::hangDeadlineMs));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}

// A start that could not become the running instance (here its socket cannot be made) runs beside whatever runs
// already, which may have an operation under way: it undoes nothing. The running instance does.
TEST(CutOffOperations, OnlyTheRunningInstanceUndoesOperations) {
    const QString folder = testsupport::makeFolder(paths::profilesRootURL() + u"/claude"_s);
    writeFile(folder + u"/desktop/Local State"_s, "copied");
    writeFile(paths::operationsURL() + u"/left.json"_s,
              operationRecordToJson({.kind = OperationRecord::Kind::importCopy,
                                     .profile = QUuid::createUuid(),
                                     .profileName = u"Claude"_s,
                                     .sourceName = u"Claude"_s,
                                     .folders = {{folder, itemIdentity(folder)}}}));
    const QString socketInTheWay =
        testsupport::makeFolder(qEnvironmentVariable("XDG_RUNTIME_DIR") + u"/quorvel.sock"_s);
    {
        QProcess beside;
        ASSERT_NO_FATAL_FAILURE(startApp(beside));
        EXPECT_EQ(readFile(folder + u"/desktop/Local State"_s), "copied");
        EXPECT_EQ(entriesOf(paths::operationsURL()), QStringList{u"left.json"_s});
        ASSERT_NO_FATAL_FAILURE(endApp(beside));
    }
    files::removeItem(socketInTheWay);
    QProcess running;
    ASSERT_NO_FATAL_FAILURE(startApp(running));
    EXPECT_FALSE(files::exists(folder));
    EXPECT_TRUE(entriesOf(paths::operationsURL()).isEmpty());
    ASSERT_NO_FATAL_FAILURE(endApp(running));
}

// The display goes away (the session ends, the display server crashes) while an operation copies: Qt ends the
// process there and then. The next start of the app leaves no folder that no profile names and the profile on its
// own data, which it opens.
TEST(CutOffOperations, AnOperationTheLossOfTheDisplayCutsOffIsUndoneByTheNextStart) {
    testsupport::makeFixtureApp(home() + u"/Applications"_s);
    PreferencesDomain defaults(QString::fromLatin1(PreferencesDomain::appDomain));
    defaults.setBool(u"quitProfilesWithApp"_s, true);
    defaults.setBool(u"useProfileIcons"_s, false);
    defaults.setBool(u"explainedPermissionPrompts"_s, true);
    Profile work;
    {
        testsupport::FakeClock clock{QDateTime::currentDateTimeUtc()};
        testsupport::HookRecorder recorder;
        ProfileStore store(paths::profilesFileURL(), paths::profilesRootURL(), clock, recorder.hooks);
        work.id = QUuid::createUuid();
        work.name = u"Work"_s;
        work.desktopDir = paths::profilesRootURL() + u"/work/desktop"_s;
        work.codeDir = paths::profilesRootURL() + u"/work/code"_s;
        store.setProfiles({work});
        store.save();
    }
    writeFile(work.desktopDir + u"/Local State"_s, "Work desktop");
    writeFile(work.codeDir + u"/settings.json"_s, "Work code");
    const QString claude = home() + u"/claude"_s;
    writeFile(claude + u"/desktop/Local State"_s, "Claude desktop");
    writeFile(claude + u"/code/settings.json"_s, "Claude code");

    const struct {
        const char* what;
        QStringList arguments;
    } operations[] = {
        {"import", {u"import"_s, u"Claude"_s, claude + u"/desktop"_s, claude + u"/code"_s}},
        {"duplicate", {u"duplicate"_s, u"Work"_s}},
        {"replace", {u"replace"_s, u"Work"_s, u"Claude"_s, claude + u"/desktop"_s, claude + u"/code"_s}},
    };
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.what);
        {
            testsupport::VirtualDisplay display;
            ASSERT_FALSE(display.name().isEmpty());
            QProcess probe;
            // With the session bus of the display: without one, Qt's accessibility asks libdbus to start a bus, whose
            // forked launcher can wait for good on a lock another thread of the probe held at the fork.
            probe.setProcessEnvironment(display.environment());
            probe.start(QStringLiteral(QUORVEL_DATA_OPERATION_PROBE), operation.arguments);
            ASSERT_TRUE(probe.waitForStarted(quorvel::testsupport::hangDeadlineMs));
            ASSERT_TRUE(QTest::qWaitFor([&] { return probe.canReadLine() || probe.state() != QProcess::Running; },
                                        quorvel::testsupport::hangDeadlineMs));
            ASSERT_EQ(probe.readLine().trimmed(), "holding") << probe.readAllStandardError().constData();

            display.crash();
            ASSERT_TRUE(probe.waitForFinished(quorvel::testsupport::hangDeadlineMs))
                << "the probe outlived its display";
            // Qt's own way out: it gives up on a broken display connection with exit(1) from the event loop.
            EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(probe.exitCode(), 1) << probe.readAllStandardError().constData();
            ASSERT_EQ(entriesOf(paths::operationsURL()).size(), 1) << "the operation left no record";
        }

        QProcess app;
        ASSERT_NO_FATAL_FAILURE(startApp(app, {u"quorvel://open?profile=work"_s}));
        std::optional<testsupport::FixtureRecord> opened;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (const testsupport::FixtureRecord& record : testsupport::fixtureRecords()) {
                    if (record.dataDir == work.desktopDir)
                        opened = record;
                }
                return opened.has_value();
            },
            quorvel::testsupport::hangDeadlineMs))
            << "the profile did not open";
        EXPECT_TRUE(entriesOf(paths::operationsURL()).isEmpty());
        EXPECT_EQ(entriesOf(paths::profilesRootURL()), QStringList{u"work"_s});
        // What an undone replacement found in the profile's places is kept beside them, never removed.
        QStringList inWork = entriesOf(paths::profilesRootURL() + u"/work"_s);
        inWork.removeIf([](const QString& name) {
            return name.startsWith(u"desktop.interrupted-"_s) || name.startsWith(u"code.interrupted-"_s);
        });
        EXPECT_EQ(inWork, (QStringList{u"code"_s, u"desktop"_s}));
        EXPECT_EQ(readFile(work.desktopDir + u"/Local State"_s), "Work desktop");
        EXPECT_EQ(readFile(work.codeDir + u"/settings.json"_s), "Work code");
        EXPECT_EQ(storedProfiles(), QList{work});
        ASSERT_NO_FATAL_FAILURE(endApp(app));
        files::tryRemoveItem(testsupport::fixtureRecordFolder());
    }
}

} // namespace
