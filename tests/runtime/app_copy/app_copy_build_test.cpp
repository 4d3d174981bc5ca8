/*
 * Builds profile copies of a fixture Claude app in a test home and checks what is on disk
 * afterwards: the copy's property list, launch script, icon and seal, its record in "meta.json",
 * and the installed app, which has to stay as it was. Some tests go on to restyle the copy, start
 * it, or cut a build off in a forked child and play the next start. The codesign path and the
 * build step hook are shared by the whole process, so a test with several cases has to take them
 * back between cases.
 */
#include "runtime/app_copy/runtime_manager.h"

#include "platform/code_seal.h"
#include "platform/data_copy.h"
#include "platform/file_ops.h"
#include "platform/workspace.h"
#include "platform/property_list.h"
#include "platform/tools.h"
#include "profiles/app_paths.h"
#include "profiles/profile.h"
#include "runtime/app_copy/app_copy_upkeep.h"
#include "runtime/app_copy/profile_icon.h"
#include "runtime/claude/claude_locator.h"
#include "runtime/claude/process_inspection.h"

#include "file_size_limit.h"
#include "forked_child.h"
#include "fixture_app.h"
#include "hang_deadline.h"
#include "test_home.h"
#include "unprivileged_run.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testsupport;

namespace {

// The id is fixed because the bundle identifier is checked against its first eight digits in lower
// case, "3f2a9c1b". The space in the desktop folder and the quotes and dollar sign in TOKEN must
// come through the launch script unchanged.
Profile makeProfile() {
    Profile profile;
    profile.id = QUuid(QStringLiteral("3F2A9C1B-1111-4222-8333-444444444444"));
    profile.name = QStringLiteral("Work");
    profile.color = ProfileColor::green;
    profile.desktopDir = home() + QStringLiteral("/Profiles/work/desk top");
    profile.codeDir = home() + QStringLiteral("/Profiles/work/code");
    profile.env = {{QUuid::createUuid(), QStringLiteral("TOKEN"), QStringLiteral("it's \"x\" $y")}};
    return profile;
}

QString installedClaude(const FixtureAppOptions& options = {}) {
    return makeFixtureApp(home() + QStringLiteral("/Applications"), options);
}

// An unreadable property list gives an empty map, so a check for a value fails instead of
// crashing. A check that a key is absent would pass on that map: pair it with a check for a value.
QVariantMap infoOf(const QString& bundle) {
    return plist::readDictionary(bundle + QStringLiteral("/Contents/Info.plist")).value_or(QVariantMap{});
}

QStringList copyFolderEntries(const Profile& profile) {
    // Names with a leading dot are not listed, as QDir::Hidden is not asked for; stagingEntries
    // looks for those. Sorting lets the result be compared with a fixed list.
    QStringList names = QDir(RuntimeManager::copyFolder(profile)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

TEST(AppCopyBuild, BuildsASealedCopyWithItsOwnIdentityAndLeavesClaudeAlone) {
    const QString claude =
        installedClaude({.extraInfo = {{QStringLiteral("CFBundleIconName"), QStringLiteral("AppIcon")}}});
    const QByteArray claudeInfo = readFile(claude + QStringLiteral("/Contents/Info.plist"));
    const Profile profile = makeProfile();

    RuntimeManager::build(profile, claude);
    const QString copy = RuntimeManager::copyAppPath(profile);

    const QVariantMap info = infoOf(copy);
    EXPECT_EQ(info.value(QStringLiteral("CFBundleIdentifier")), QStringLiteral("com.quorvel.profile.3f2a9c1b"));
    // The bundle starts the script, not Claude's own program; the script then runs that program
    // from the same folder.
    EXPECT_EQ(info.value(QStringLiteral("CFBundleExecutable")), QStringLiteral("QuorvelLaunch"));
    EXPECT_EQ(info.value(QStringLiteral("CFBundleDisplayName")), QStringLiteral("Claude Work"));
    // The fixture was given this key. macOS prefers the icon it names in the asset catalog to the
    // .icns file, so the badge would not show if the key stayed.
    EXPECT_FALSE(info.contains(QStringLiteral("CFBundleIconName")));
    EXPECT_EQ(info.value(QStringLiteral("CFBundleShortVersionString")), QStringLiteral("5.1231.2"));
    EXPECT_FALSE(plist::isBinary(readFile(copy + QStringLiteral("/Contents/Info.plist"))));

    const QString script = copy + QStringLiteral("/Contents/MacOS/QuorvelLaunch");
    EXPECT_EQ(QString::fromUtf8(readFile(script)), RuntimeManager::launchScript(profile, QStringLiteral("Claude")));
    EXPECT_EQ(files::mode(script), 0755u);
    // The copy's folder holds "profile.sh", with the profile's variables.
    EXPECT_EQ(files::mode(RuntimeManager::copyFolder(profile)), 0700u);
    EXPECT_EQ(files::mode(paths::runtimesURL()), 0700u);
    EXPECT_EQ(files::mode(RuntimeManager::copyFolder(profile) + QStringLiteral("/profile.sh")), 0600u);
    EXPECT_TRUE(files::exists(copy + QStringLiteral("/Contents/Frameworks/Claude Framework.framework/Versions/Current"),
                              files::Links::DoNotFollow));
    EXPECT_EQ(copyFolderEntries(profile),
              (QStringList{QStringLiteral("Claude.app"), QStringLiteral("meta.json"), QStringLiteral("profile.sh")}));
    EXPECT_EQ(RuntimeManager::readMeta(profile)->iconKey, RuntimeManager::iconKey(profile));

    // The seal is checked before and after a change to one resource: the second answer shows that
    // the first one means something. Checks that need a whole copy have to come before this.
    EXPECT_TRUE(seal::verifyBundle(copy).valid);
    writeFile(copy + QStringLiteral("/Contents/Resources/electron.icns"), "tampered");
    EXPECT_FALSE(seal::verifyBundle(copy).valid);

    EXPECT_EQ(readFile(claude + QStringLiteral("/Contents/Info.plist")), claudeInfo);
    EXPECT_FALSE(files::exists(claude + QStringLiteral("/Contents/MacOS/QuorvelLaunch")));
}

// Every item below the roots with its mode, and each file's bytes or each link's target.
QMap<QString, QByteArray> snapshot(const QStringList& roots) {
    QMap<QString, QByteArray> items;
    for (const QString& root : roots) {
        // The iterator does not walk into linked folders and does not list the roots themselves.
        // That is why a resources folder reached through a link has to be passed as a root of its
        // own.
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info = it.fileInfo();
            QByteArray item = QByteArray::number(files::mode(path), 8) + ' ';
            // Links are asked about first: isFile follows a link, so a link to a file would
            // otherwise be recorded by the file's bytes, and a changed target path could go
            // unseen.
            if (info.isSymLink())
                item += "link to " + QFile::encodeName(info.symLinkTarget());
            else if (info.isFile())
                item += readFile(path);
            else
                item += "folder";
            items.insert(path, item);
        }
    }
    return items;
}

// The installed app reached through a link, with its resources in a linked folder elsewhere: building the copy and
// switching its icon both ways must leave all of it as it was, byte for byte.
TEST(AppCopyBuild, AnInstalledAppReachedThroughLinksIsOnlyRead) {
    const QString real = makeFixtureApp(home() + QStringLiteral("/Real Apps"));
    const QString resources = home() + QStringLiteral("/Shared Resources");
    files::moveItem(real + QStringLiteral("/Contents/Resources"), resources);
    makeLink(resources, real + QStringLiteral("/Contents/Resources"));
    const QString installed = home() + QStringLiteral("/Applications/Claude.app");
    makeLink(real, installed);
    const QStringList roots{home() + QStringLiteral("/Real Apps"), resources};
    const QMap<QString, QByteArray> before = snapshot(roots);

    Profile profile = makeProfile();
    RuntimeManager::build(profile, installed);
    const QString copy = RuntimeManager::copyAppPath(profile);
    // Claude's style copies the icon from the installed app, and the badge then overwrites it, so
    // a linked file or folder left in the copy would be written through here. Each switch changes
    // files under the seal, so the copy is signed again after it.
    profile.dockIcon = DockIconStyle::claude;
    RuntimeManager::applyNameAndIcon(profile, copy, installed);
    RuntimeManager::sign(copy);
    profile.dockIcon = DockIconStyle::badge;
    RuntimeManager::applyNameAndIcon(profile, copy, installed);
    RuntimeManager::sign(copy);

    EXPECT_EQ(snapshot(roots), before);
    EXPECT_FALSE(QFileInfo(copy).isSymLink());
    EXPECT_FALSE(QFileInfo(copy + QStringLiteral("/Contents/Resources")).isSymLink());
    EXPECT_NE(readFile(copy + QStringLiteral("/Contents/Resources/electron.icns")),
              readFile(resources + QStringLiteral("/electron.icns")));
    EXPECT_EQ(infoOf(copy).value(QStringLiteral("CFBundleIdentifier")), QStringLiteral("com.quorvel.profile.3f2a9c1b"));
    EXPECT_TRUE(seal::verifyBundle(copy).valid);
}

TEST(AppCopyBuild, StartingTheCopyRunsItsClaudeWithTheProfile) {
    const QString claude = installedClaude();
    const Profile profile = makeProfile();
    RuntimeManager::build(profile, claude);
    const QString copy = RuntimeManager::copyAppPath(profile);

    const std::unique_ptr<Workspace> workspace = createWorkspace(100);
    ProcessGuard guard;
    const RunningApplication opened =
        workspace->openApplication(copy, {{QStringLiteral("claude://login?x=1")}, {}, {}});
    guard.add(opened.processIdentifier);
    // The process starts as the script and becomes Claude through exec, which keeps its process
    // id. Waiting for the fixture's record makes sure that step is over; read earlier, the
    // arguments could still be those of the shell.
    const std::optional<FixtureRecord> record = waitForFixtureRecord(opened.processIdentifier);
    ASSERT_TRUE(record);

    const std::optional<ProcessArgsAndEnv> live = processArgsAndEnv(opened.processIdentifier);
    ASSERT_TRUE(live);
    // The script puts the data folder first and passes the opening's own arguments on behind it.
    // "desk top" has to arrive as part of one argument, which it would not without quoting.
    EXPECT_EQ(live->args, (QStringList{copy + QStringLiteral("/Contents/MacOS/Claude"),
                                       QStringLiteral("--user-data-dir=") + profile.desktopDir,
                                       QStringLiteral("claude://login?x=1")}));
    // Only the profile's variables are compared, since the process may hold others as well.
    const QMap<QString, QString> expected = profile.environment();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(live->env.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(record->dataDir, profile.desktopDir);
    workspace->forceTerminate(opened);
}

TEST(AppCopyBuild, ExecutableAndIconNamesFollowClaudesPropertyList) {
    struct Case {
        QVariantMap extraInfo;
        QString expectedExecutable;
        QString expectedIcon;
    };
    // The cases with an empty QVariant expect the usual names, "Claude" and "electron.icns". The
    // last one gives "AppIcon" without an extension, and the file has to be "AppIcon.icns".
    const QList<Case> cases{
        {{{QStringLiteral("CFBundleExecutable"), QVariant()}},
         QStringLiteral("Claude"),
         QStringLiteral("electron.icns")},
        {{{QStringLiteral("CFBundleIconFile"), QVariant()}}, QStringLiteral("Claude"), QStringLiteral("electron.icns")},
        {{{QStringLiteral("CFBundleIconFile"), QStringLiteral("AppIcon")}},
         QStringLiteral("Claude"),
         QStringLiteral("AppIcon.icns")},
    };
    // The fixture app holds an "electron.icns" of its own: the copy's file must be the badge, not that one.
    const Profile profile = makeProfile();
    // The expected icon is made by the same two calls for the same profile, so the files can be
    // compared byte for byte.
    const QString badge = home() + QStringLiteral("/expected badge.icns");
    writeICNS(profileIconImage(profile), badge);
    for (const Case& c : cases) {
        const QString claude = installedClaude({.extraInfo = c.extraInfo});
        RuntimeManager::build(profile, claude);
        const QString copy = RuntimeManager::copyAppPath(profile);
        EXPECT_TRUE(readFile(copy + QStringLiteral("/Contents/MacOS/QuorvelLaunch"))
                        .contains("exec \"$DIR/" + c.expectedExecutable.toUtf8() + "\""));
        EXPECT_EQ(readFile(copy + QStringLiteral("/Contents/Resources/") + c.expectedIcon), readFile(badge))
            << c.expectedIcon.toStdString();
        EXPECT_FALSE(files::exists(RuntimeManager::copyFolder(profile) + QStringLiteral("/badge.icns")));
    }
}

TEST(AppCopyBuild, RefusesNamesThatWouldEscapeTheScriptOrTheBundle) {
    // The script runs exec "$DIR/NAME". A double quote in the name would end the quoted text, $( )
    // is run even inside double quotes, and "../" leads out of the folder. Icon names are joined
    // to the Resources folder, so a path in them could reach other files.
    const QList<QVariantMap> hostile{
        {{QStringLiteral("CFBundleExecutable"), QStringLiteral("Claude\"; touch INJECTED; \"")}},
        {{QStringLiteral("CFBundleExecutable"), QStringLiteral("$(touch INJECTED)")}},
        {{QStringLiteral("CFBundleExecutable"), QStringLiteral("../../../bin/sh")}},
        {{QStringLiteral("CFBundleIconFile"), QStringLiteral("../../Info.plist")}},
        {{QStringLiteral("CFBundleIconFile"), QStringLiteral("/etc/icon.icns")}},
    };
    for (const QVariantMap& extra : hostile) {
        const QString claude = installedClaude({.extraInfo = extra});
        const Profile profile = makeProfile();
        try {
            RuntimeManager::build(profile, claude);
            ADD_FAILURE() << "built with " << extra.first().toString().toStdString();
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), 7);
        }
        // Without "meta.json" nothing records the refused build as a finished copy.
        EXPECT_FALSE(files::exists(RuntimeManager::copyFolder(profile) + QStringLiteral("/meta.json")));
        EXPECT_FALSE(files::exists(home() + QStringLiteral("/INJECTED")));
    }
}

TEST(AppCopyBuild, LinkedFilesOfTheCloneAreReplacedNotWrittenThrough) {
    // An installed app whose every file the build writes is a link to a file kept elsewhere: the clone keeps the
    // links, and the copy's own files must replace them instead of changing what they point to.
    const QString claude = installedClaude();
    const QString shared = makeFolder(home() + QStringLiteral("/shared"));
    // The fixture holds some of these files and lacks others, such as the script. The loop below
    // moves an existing one to the shared folder and writes a new one there otherwise, then links
    // to it from the app. The four file names differ, so no target overwrites another.
    const QStringList written{
        QStringLiteral("Contents/Info.plist"),
        QStringLiteral("Contents/MacOS/QuorvelLaunch"),
        QStringLiteral("Contents/Resources/electron.icns"),
        QStringLiteral("Contents/_CodeSignature/CodeResources"),
    };
    makeFolder(claude + QStringLiteral("/Contents/_CodeSignature"));
    QMap<QString, QByteArray> before;
    for (const QString& relative : written) {
        const QString inApp = claude + u'/' + relative;
        const QString target = shared + u'/' + QFileInfo(relative).fileName();
        if (files::exists(inApp))
            ASSERT_TRUE(QFile::rename(inApp, target));
        else
            writeFile(target, "someone else's " + relative.toUtf8() + '\n');
        ASSERT_TRUE(QFile::link(target, inApp));
        before.insert(target, readFile(target));
    }
    const Profile profile = makeProfile();

    RuntimeManager::build(profile, claude);
    const QString copy = RuntimeManager::copyAppPath(profile);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        EXPECT_EQ(readFile(it.key()), it.value()) << it.key().toStdString();
        // The build makes its script executable. Had it set the mode through the link, the bytes
        // could be unchanged and the target still have gained an execute bit.
        EXPECT_EQ(files::mode(it.key()) & 0111, 0u) << it.key().toStdString();
    }
    for (const QString& relative : written)
        EXPECT_FALSE(QFileInfo(copy + u'/' + relative).isSymLink()) << relative.toStdString();
    EXPECT_EQ(infoOf(copy).value(QStringLiteral("CFBundleExecutable")), QStringLiteral("QuorvelLaunch"));
    EXPECT_EQ(files::mode(copy + QStringLiteral("/Contents/MacOS/QuorvelLaunch")), 0755u);
    EXPECT_TRUE(seal::verifyBundle(copy).valid);
}

TEST(AppCopyBuild, SwitchingToClaudesStyleRestoresItsIconAndName) {
    const QString claude =
        installedClaude({.extraInfo = {{QStringLiteral("CFBundleIconName"), QStringLiteral("AppIcon")}}});
    Profile profile = makeProfile();
    RuntimeManager::build(profile, claude);
    const QString copy = RuntimeManager::copyAppPath(profile);
    const QString icon = QStringLiteral("/Contents/Resources/electron.icns");
    EXPECT_NE(readFile(copy + icon), readFile(claude + icon));

    profile.dockIcon = DockIconStyle::claude;
    RuntimeManager::applyNameAndIcon(profile, copy, claude);
    EXPECT_EQ(infoOf(copy).value(QStringLiteral("CFBundleIconName")), QStringLiteral("AppIcon"));
    EXPECT_EQ(readFile(copy + icon), readFile(claude + icon));

    const QByteArray iconBefore = readFile(copy + icon);
    profile.name = QStringLiteral("Job");
    // Without an installed Claude to read from, the name still changes and the icon stays as it
    // is.
    RuntimeManager::applyNameAndIcon(profile, copy, std::nullopt);
    EXPECT_EQ(infoOf(copy).value(QStringLiteral("CFBundleDisplayName")), QStringLiteral("Claude Job"));
    EXPECT_EQ(readFile(copy + icon), iconBefore);
}

TEST(AppCopyBuild, FailuresEndTheBuildWithoutARecord) {
    const Profile profile = makeProfile();
    struct Case {
        std::function<QString()> prepare;
        QString message;
    };
    const QList<Case> cases{
        {[] {
             tools::setPath(tools::Tool::codesign, QStringLiteral("/bin/false"));
             return installedClaude();
         },
         QStringLiteral("Could not sign the profile copy.")},
        {[] {
             // The prepare functions run in the order of the list, and the tool path set by the
             // case before is still in force. It is taken back here so that only the broken
             // property list can end this build.
             tools::setPath(tools::Tool::codesign, {});
             const QString claude = installedClaude();
             writeFile(claude + QStringLiteral("/Contents/Info.plist"), "not a property list");
             return claude;
         },
         QStringLiteral("Unreadable Info.plist")},
    };
    for (const Case& c : cases) {
        const QString claude = c.prepare();
        try {
            RuntimeManager::build(profile, claude);
            ADD_FAILURE() << "no error for " << c.message.toStdString();
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), 7);
            EXPECT_EQ(error.message(), c.message);
        }
        EXPECT_FALSE(files::exists(RuntimeManager::copyFolder(profile) + QStringLiteral("/meta.json")));
    }
}

// Files and folders of the tree, links left out, that their owner may not write.
QStringList notOwnerWritable(const QString& root) {
    QStringList found = itemsBelow(root);
    // Keeps what lacks the owner's write bit: 0444 & 0200 is 0 and stays in the list, 0644 & 0200
    // is not and goes.
    found.removeIf([](const QString& path) { return (files::mode(path) & 0200) != 0; });
    return found;
}

TEST(AppCopyBuild, ANormalUserCopiesAClaudeInstalledReadOnly) {
    const QString claude = installedClaude();
    makeReadOnly(claude);
    const Profile profile = makeProfile();
    // What an earlier build left of a read-only Claude: folders the user may not write into.
    const QString leftover = RuntimeManager::copyAppPath(profile) + QStringLiteral("/Contents/Resources");
    // The file is written while its folders are still writable; only then do they lose their write
    // bits. Removing a file needs write permission on its folder, so the build has to give that
    // back before it can clear the leftover.
    writeFile(leftover + QStringLiteral("/old.icns"), "old");
    files::setMode(leftover, 0555);
    files::setMode(RuntimeManager::copyAppPath(profile) + QStringLiteral("/Contents"), 0555);

    // Permission bits do not stop root, so as root this test would pass even if the build ignored
    // them.
    runUnprivileged([&] {
        // The first round replaces the leftover made above, the second the copy the first round
        // built from the read-only Claude.
        for (int build = 1; build <= 2; ++build) {
            RuntimeManager::build(profile, claude);
            const QString copy = RuntimeManager::copyAppPath(profile);
            EXPECT_TRUE(seal::verifyBundle(copy).valid) << build;
            EXPECT_EQ(RuntimeManager::readMeta(profile)->iconKey, RuntimeManager::iconKey(profile)) << build;
            EXPECT_FALSE(files::exists(leftover + QStringLiteral("/old.icns"))) << build;
            EXPECT_EQ(notOwnerWritable(copy), QStringList{}) << build;
            EXPECT_EQ(infoOf(copy).value(QStringLiteral("CFBundleDisplayName")), QStringLiteral("Claude Work"));
        }
    });
    EXPECT_EQ(files::mode(claude + QStringLiteral("/Contents/Info.plist")), 0444u);
    EXPECT_EQ(files::mode(claude + QStringLiteral("/Contents")), 0555u);
}

// A disk that fills up while Claude is copied: the error names the file of the copy that could not be written.
TEST(AppCopyBuild, AFailedCopyNamesTheCopyAndTheReason) {
    const QString claude = installedClaude();
    writeFile(claude + QStringLiteral("/Contents/Resources/app.asar"), QByteArray(1024 * 1024, 'a'));
    const Profile profile = makeProfile();
    const QByteArray message = unprivilegedValue([&] {
        // "app.asar" has 1 MiB and the limit is 256 KiB, so writing it fails with EFBIG part of
        // the way through. The limit is set inside the unprivileged run, and the message is handed
        // back as bytes to be checked outside it.
        const FileSizeLimit fullDisk(256 * 1024);
        try {
            RuntimeManager::build(profile, claude);
        } catch (const Error& error) {
            return error.message().toUtf8();
        }
        return QByteArray("no error");
    });
    // The build works in a ".building-" folder beside the copy's place, so that is the path the
    // raw error names, and nothing may stand at the copy's own path.
    EXPECT_TRUE(message.startsWith(RuntimeManager::copyFolder(profile).toUtf8() + "/.building-"))
        << message.constData();
    EXPECT_TRUE(message.endsWith(": " + QByteArray(std::strerror(EFBIG)))) << message.constData();
    EXPECT_FALSE(files::exists(RuntimeManager::copyAppPath(profile)));
}

// Preparing the copy to open it says the same failure as the user reads it: the copy, from the home folder, then the
// reason; neither the staging name nor the file inside it.
TEST(AppCopyBuild, PreparingACopyTellsAFailureByTheCopysName) {
    const QString claude = installedClaude();
    writeFile(claude + QStringLiteral("/Contents/Resources/app.asar"), QByteArray(1024 * 1024, 'a'));
    const Profile profile = makeProfile();
    const QByteArray message = unprivilegedValue([&] {
        const FileSizeLimit fullDisk(256 * 1024);
        try {
            RuntimeManager::ensureRuntime(profile, claude, false);
        } catch (const Error& error) {
            return error.message().toUtf8();
        }
        return QByteArray("no error");
    });
    // Same failure as in the test above, but ensureRuntime has put the copy's path, shortened to
    // "~/", in place of the staging path.
    EXPECT_EQ(QString::fromUtf8(message), paths::homeRelative(RuntimeManager::copyAppPath(profile)) +
                                              QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_TRUE(message.startsWith("~/")) << message.constData();
}

// What the build leaves beside the copy while it works: nothing of it may stay once a build or a start has passed.
QStringList stagingEntries(const Profile& profile) {
    // QDir::Hidden is needed: the names begin with a dot, and without it the list would always be
    // empty.
    return QDir(RuntimeManager::copyFolder(profile))
        .entryList({QStringLiteral(".building-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

// Runs body in a forked child and gives how the child ended (a waitpid status).
int childStatus(const std::function<void()>& body) {
    // The child must leave through _exit on every path: returning would run the rest of the tests
    // a second time in the child. Status 0 means the body ended, 2 that it threw.
    const pid_t child = testsupport::forkTestChild();
    if (child == 0) {
        try {
            body();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    // waitpid gives 0 while the child runs, so this asks every 10 ms until the child has ended or
    // the deadline has passed.
    for (int waited = 0; ::waitpid(child, &status, WNOHANG) == 0; waited += 10) {
        if (waited > testsupport::hangDeadlineMs) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            // The status now reads as killed by SIGKILL, just what a caller that wants a cut-off
            // build expects. This failure is what tells a hang from a real cut-off.
            ADD_FAILURE() << "the build did not end";
            break;
        }
        ::usleep(10000);
    }
    return status;
}

// The app ended (by a logout, a crash, the user) at some moment of a build of a profile's copy, a first one or one
// that replaces a copy of an older Claude. Whatever is in the copy's place then is a whole sealed copy, and at the
// next start the profile opens with a copy of the Claude now installed, nothing of the cut-off build left.
TEST(AppCopyBuild, ABuildCutOffAtAnyMomentLeavesAProfileThatOpensAtTheNextStart) {
    const QString older = makeFixtureApp(home() + QStringLiteral("/Old"), {.shortVersion = QStringLiteral("5.1000.0")});
    const QString claude = installedClaude();
    // Marks this Claude's resources, so that a copy of it can be told from a copy of the older
    // one.
    writeFile(claude + QStringLiteral("/Contents/Resources/app.asar"), "the new Claude");
    const QString codesign = tools::path(tools::Tool::codesign);
    // A sealing tool that ends the build (its parent) while it works, as a logout ends the whole session.
    const QString killingCodesign = home() + QStringLiteral("/killing-codesign");
    writeFile(killingCodesign, "#!/bin/sh\nkill -KILL $PPID\nexit 1\n");
    files::setMode(killingCodesign, 0755);

    // One point at which the build is ended. While sealing there is no step to wait for: step is
    // empty then and equals no step the hook is given, so the sealing tool does the killing.
    struct Moment {
        const char* name;
        std::optional<RuntimeManager::BuildStep> step;
        bool whileSealing = false;
    };
    const QList<Moment> moments{
        {.name = "once cloned", .step = RuntimeManager::BuildStep::cloned},
        {.name = "while sealing", .step = std::nullopt, .whileSealing = true},
        {.name = "once sealed", .step = RuntimeManager::BuildStep::configured},
        {.name = "once swapped in", .step = RuntimeManager::BuildStep::swapped},
        {.name = "once recorded", .step = RuntimeManager::BuildStep::recorded},
    };
    const std::unique_ptr<Workspace> workspace = createWorkspace(100);
    ProcessGuard guard;
    for (const bool replacing : {false, true}) {
        for (const Moment& moment : moments) {
            SCOPED_TRACE(std::string(moment.name) + (replacing ? ", replacing a copy" : ", first build"));
            const Profile profile = makeProfile();
            // The rounds before have left a copy; without this the first builds would replace one
            // as well.
            files::tryRemoveDataCopy(RuntimeManager::copyFolder(profile));
            if (replacing)
                RuntimeManager::build(profile, older);

            const int status = childStatus([&] {
                if (moment.whileSealing)
                    tools::setPath(tools::Tool::codesign, killingCodesign);
                // The hook and the tool path are set in the child only, so the parent prepares the
                // copy below with neither of them. SIGKILL cannot be caught, so no cleanup code of
                // the build gets to run.
                RuntimeManager::detail::setBuildStepHook([&](RuntimeManager::BuildStep step) {
                    if (step == moment.step)
                        ::raise(SIGKILL);
                });
                RuntimeManager::build(profile, claude);
            });
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the build was not cut off";

            const QString copy = RuntimeManager::copyAppPath(profile);
            // A build that replaces a copy must leave one in place at every moment, so there the
            // check is made without asking whether it exists. A first build may have been ended
            // before anything was put there.
            if (replacing || files::exists(copy)) {
                EXPECT_TRUE(seal::verifyBundle(copy).valid) << "a copy in its place that is not whole";
            }

            // The next start: the engine sweeps what cut-off builds left, and opening the profile prepares its copy.
            RuntimeManager::removeBuildLeftovers();
            EXPECT_EQ(stagingEntries(profile), QStringList{});
            // Has to end with a copy of the new Claude wherever the build was cut off: with no
            // copy, with the older one still there, or with the new one in place but not yet
            // recorded.
            ASSERT_EQ(RuntimeManager::ensureRuntime(profile, claude, false), copy);
            EXPECT_EQ(readFile(copy + QStringLiteral("/Contents/Resources/app.asar")), "the new Claude");
            EXPECT_EQ(RuntimeManager::readMeta(profile)->source, appStamp(claude));
            EXPECT_TRUE(seal::verifyBundle(copy).valid);
            EXPECT_EQ(stagingEntries(profile), QStringList{});
            // A valid seal does not show that the copy runs, so it is started and has to leave its
            // record.
            const RunningApplication opened =
                workspace->openApplication(copy, {{QStringLiteral("--user-data-dir=") + profile.desktopDir}, {}, {}});
            guard.add(opened.processIdentifier);
            EXPECT_TRUE(waitForFixtureRecord(opened.processIdentifier));
            workspace->forceTerminate(opened);
        }
    }
    // The killing tool was set in the children alone; had it reached this process, the later
    // builds here would have killed the test.
    EXPECT_EQ(tools::path(tools::Tool::codesign), codesign);
}

// A build that cannot be finished (here its seal fails), or that copied a Claude that changed meanwhile, keeps the copy
// that was there, and its record, as they were.
TEST(AppCopyBuild, AFailedBuildKeepsTheCopyThatWasThere) {
    const QString older = makeFixtureApp(home() + QStringLiteral("/Old"), {.shortVersion = QStringLiteral("5.1000.0")});
    const QString claude = installedClaude();
    const Profile profile = makeProfile();
    RuntimeManager::build(profile, older);
    const QString copy = RuntimeManager::copyAppPath(profile);
    const QString metaPath = RuntimeManager::copyFolder(profile) + QStringLiteral("/meta.json");
    // Taken before any failing build, as the state that each case has to leave behind.
    const QByteArray record = readFile(metaPath);
    const QByteArray info = readFile(copy + QStringLiteral("/Contents/Info.plist"));

    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString message;
    };
    const QList<Case> cases{
        {"the seal fails", [] { tools::setPath(tools::Tool::codesign, QStringLiteral("/bin/false")); },
         QStringLiteral("Could not sign the profile copy.")},
        {"Claude is updated while it is copied",
         [&] {
             tools::setPath(tools::Tool::codesign, {});
             // The installed app is written to right after it was cloned, so the clone is of a
             // state that no longer exists and must not replace the copy.
             RuntimeManager::detail::setBuildStepHook([&](RuntimeManager::BuildStep step) {
                 if (step == RuntimeManager::BuildStep::cloned)
                     writeFile(claude + QStringLiteral("/Contents/Resources/app.asar"), "written by the update");
             });
         },
         QStringLiteral("Claude changed while it was being copied. Try again in a few seconds.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        try {
            RuntimeManager::build(profile, claude);
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), c.message);
        }
        // The hook stays set until it is replaced, and it refers to variables of this test, so it
        // must not outlive the case.
        RuntimeManager::detail::setBuildStepHook({});
        EXPECT_EQ(readFile(metaPath), record);
        EXPECT_EQ(readFile(copy + QStringLiteral("/Contents/Info.plist")), info);
        EXPECT_TRUE(seal::verifyBundle(copy).valid);
        // The copy is still the older Claude, so a swap that was made and only reported as failed
        // would show here.
        EXPECT_EQ(appVersion(copy), QStringLiteral("5.1000.0+27"));
        EXPECT_EQ(stagingEntries(profile), QStringList{});
    }
}

// Two builds of one copy asked for at once (the engine's background check and an opening, or two processes) run one
// after the other: a stand-in for the sealing tool notes when two seals overlap.
TEST(AppCopyBuild, TwoBuildsOfOneCopyNeverRunAtOnce) {
    const QString claude = installedClaude();
    const QString marks = makeFolder(home() + QStringLiteral("/marks"));
    const QString codesign = home() + QStringLiteral("/noting-codesign");
    // Finding the "sealing" mark at its start means that another seal is under way. The second of
    // sleep holds the mark long enough for an overlap to be seen; the mark goes before exec, since
    // nothing after exec runs. The real tool's path is read while this text is made, before
    // setPath: afterwards it would name this script, which would then run itself without end.
    writeFile(codesign, QStringLiteral("#!/bin/sh\n"
                                       "[ -e '%1/sealing' ] && echo overlap >> '%1/overlaps'\n"
                                       "touch '%1/sealing'\n"
                                       "sleep 1\n"
                                       "rm '%1/sealing'\n"
                                       "exec '%2' \"$@\"\n")
                            .arg(marks, tools::path(tools::Tool::codesign))
                            .toUtf8());
    files::setMode(codesign, 0755);
    tools::setPath(tools::Tool::codesign, codesign);
    const Profile profile = makeProfile();

    // Runs on another thread with references to the locals above, so the test has to wait for it
    // before it checks or returns.
    QFuture<void> other = QtConcurrent::run([&] { RuntimeManager::build(profile, claude); });
    RuntimeManager::build(profile, claude);
    other.waitForFinished();

    EXPECT_FALSE(files::exists(marks + QStringLiteral("/overlaps")));
    EXPECT_TRUE(seal::verifyBundle(RuntimeManager::copyAppPath(profile)).valid);
    EXPECT_EQ(stagingEntries(profile), QStringList{});
}

} // namespace
