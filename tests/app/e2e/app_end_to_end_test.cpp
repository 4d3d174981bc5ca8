#include "platform/preferences_domain.h"
#include "profiles/app_paths.h"
#include "profiles/profile_store.h"

#include "fake_clock.h"
#include "fixture_app.h"
#include "hook_recorder.h"
#include "test_home.h"
#include "tray_host.h"

#include <QDir>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <utility>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quorvel;
using testsupport::home;

namespace {

// Every process id in /proc.
QList<qint32> processIds() {
    QList<qint32> pids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint32 pid = entry.toInt(&number);
        if (number)
            pids.append(pid);
    }
    return pids;
}

// The state letter and the parent of a process, from its stat line; none once it is gone.
std::optional<std::pair<char, qint32>> stateAndParent(qint32 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The fields after the command, which may hold anything, closed by the last ")".
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 2 || fields[0].isEmpty())
        return std::nullopt;
    return std::pair(fields[0].at(0), fields[1].toInt());
}

// The processes whose parent is pid.
QList<qint32> childrenOf(qint32 pid) {
    QList<qint32> children;
    for (const qint32 each : processIds()) {
        const auto stat = stateAndParent(each);
        if (stat && stat->second == pid)
            children.append(each);
    }
    return children;
}

// Reaps every ended child; the test is the subreaper, so orphans of the app land here.
void reapEnded() {
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

// The running process whose arguments hold the profile's data folder; 0 when there is none.
qint32 processOfProfile(const Profile& profile) {
    const QByteArray argument = ("--user-data-dir=" + profile.desktopDir).toUtf8();
    for (const qint32 pid : processIds()) {
        const auto stat = stateAndParent(pid);
        if (!stat || stat->first == 'Z')
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').contains(argument))
            return pid;
    }
    return 0;
}

// Ends everything this test started, however it ends: the whole tree under the test process.
struct EndEverything {
    ~EndEverything() {
        for (int round = 0; round < 3; ++round) {
            QList<qint32> pending = childrenOf(::getpid());
            while (!pending.isEmpty()) {
                const qint32 pid = pending.takeFirst();
                pending += childrenOf(pid);
                ::kill(pid, SIGKILL);
            }
            QTest::qWait(100);
            reapEnded();
        }
    }
};

QRect windowGeometry(const QByteArray& display, const QByteArray& window) {
    const QString text = QString::fromUtf8(testsupport::runXTool(
        display, QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QString::fromLatin1(window)}));
    const QRegularExpressionMatch position =
        QRegularExpression(QStringLiteral("Position: (-?\\d+),(-?\\d+)")).match(text);
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(text);
    if (!position.hasMatch() || !size.hasMatch())
        return {};
    return QRect(position.captured(1).toInt(), position.captured(2).toInt(), size.captured(1).toInt(),
                 size.captured(2).toInt());
}

// The visible windows of the app, largest first.
QList<QRect> appWindows(const QByteArray& display) {
    QList<QRect> windows;
    const QByteArray ids = testsupport::runXTool(display, QStringLiteral("xdotool"),
                                                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                  QStringLiteral("--classname"), QStringLiteral("quorvel")});
    for (const QByteArray& id : ids.split('\n')) {
        if (!id.trimmed().isEmpty()) {
            const QRect rect = windowGeometry(display, id.trimmed());
            if (rect.isValid())
                windows.append(rect);
        }
    }
    std::sort(windows.begin(), windows.end(),
              [](const QRect& a, const QRect& b) { return a.width() * a.height() > b.width() * b.height(); });
    return windows;
}

void click(const QByteArray& display, const QPoint& at) {
    testsupport::runXTool(display, QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                           QStringLiteral("click"), QStringLiteral("1")});
}

// Two profiles, the fixture Claude installed, and the switches a user would have: profiles quit with the app.
QList<Profile> prepareHome() {
    testsupport::makeFixtureApp(home() + QStringLiteral("/Applications"));
    testsupport::FakeClock clock{QDateTime::currentDateTimeUtc()};
    testsupport::HookRecorder recorder;
    ProfileStore store(paths::profilesFileURL(), paths::profilesRootURL(), clock, recorder.hooks);
    QList<Profile> profiles;
    for (const QString& name : {QStringLiteral("Work"), QStringLiteral("Home")}) {
        const ProfileStore::Folders folders = store.newFolders(name);
        Profile profile;
        profile.id = QUuid::createUuid();
        profile.name = name;
        profile.desktopDir = folders.desktopDir;
        profile.codeDir = folders.codeDir;
        profiles.append(profile);
    }
    store.setProfiles(profiles);
    store.save();
    PreferencesDomain defaults(QString::fromLatin1(PreferencesDomain::appDomain));
    defaults.setBool(QStringLiteral("quitProfilesWithApp"), true);
    defaults.setBool(QStringLiteral("useProfileIcons"), false);
    defaults.setBool(QStringLiteral("explainedPermissionPrompts"), true);
    return profiles;
}

// The environment of a desktop session that has no display, for the programs the test starts.
QProcessEnvironment withoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("QUORVEL_BUILD_DIR"), QStringLiteral(QUORVEL_BUILD_DIR));
    env.insert(QString::fromLatin1(testsupport::fixtureRecordFolderVariable), testsupport::fixtureRecordFolder());
    return env;
}

TEST(AppEndToEnd, StartedWithoutADisplayItRunsInTheTrayOpensProfilesAndQuitsThemOnSigterm) {
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    EndEverything ending;
    const QList<Profile> profiles = prepareHome();
    const Profile& work = profiles[0];
    const Profile& homeProfile = profiles[1];

    QProcess start;
    start.setProcessEnvironment(withoutDisplay());
    start.start(QStringLiteral("bash"), {QStringLiteral(QUORVEL_SCRIPTS_DIR "/start.sh")});
    ASSERT_TRUE(start.waitForStarted(10000));

    // The script says it started a virtual X server, and which.
    QByteArray said;
    QByteArray display;
    const QRegularExpression announcement(QStringLiteral("virtual X server (:\\d+)"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            said += start.readAllStandardError();
            const QRegularExpressionMatch match = announcement.match(QString::fromUtf8(said));
            if (match.hasMatch())
                display = match.captured(1).toLatin1();
            return !display.isEmpty() || start.state() == QProcess::NotRunning;
        },
        20000))
        << said.constData();
    ASSERT_FALSE(display.isEmpty()) << said.constData();

    // The tray host docks the app's item: a small window of the app at the top right.
    QRect item;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const QRect& window : appWindows(display)) {
                if (window.width() <= 64 && window.top() < 30)
                    item = window;
            }
            return item.isValid();
        },
        30000))
        << "no tray item appeared";

    // A click shows the menu-bar window under it; a click on the first row opens that profile.
    click(display, item.center());
    QRect popup;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<QRect> windows = appWindows(display);
            if (!windows.isEmpty() && windows.first().width() >= 320)
                popup = windows.first();
            return popup.isValid();
        },
        10000))
        << "the click showed no menu-bar window";
    EXPECT_GE(popup.top(), item.bottom());
    click(display, QPoint(popup.left() + 120, popup.top() + 64));
    qint32 workPid = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (workPid = processOfProfile(work)) != 0; }, 20000))
        << "the row did not open its profile";

    // A second start hands its link over and ends; the running app opens that profile.
    QProcess second;
    QProcessEnvironment secondEnv = withoutDisplay();
    secondEnv.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    second.setProcessEnvironment(secondEnv);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QStringLiteral(QUORVEL_BUILD_DIR "/Quorvel.app/Contents/MacOS/quorvel"),
                 {QStringLiteral("quorvel://open?profile=home")});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    qint32 homePid = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (homePid = processOfProfile(homeProfile)) != 0; }, 20000))
        << "the link did not open its profile";
    EXPECT_EQ(start.state(), QProcess::Running);

    // SIGTERM ends the app as its Quit does: with the switch on, the profiles quit too, and the script ends the
    // virtual X server and the tray host.
    ::kill(pid_t(start.processId()), SIGTERM);
    ASSERT_TRUE(start.waitForFinished(20000)) << start.readAllStandardError().constData();
    EXPECT_EQ(start.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(start.exitCode(), 0) << start.readAllStandardError().constData();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            reapEnded();
            return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(workPid)) &&
                   !QFileInfo::exists(QStringLiteral("/proc/%1").arg(homePid));
        },
        20000))
        << "a profile kept running after the app quit";
    reapEnded();
    EXPECT_TRUE(childrenOf(::getpid()).isEmpty()) << "a process was left behind";
}

} // namespace
