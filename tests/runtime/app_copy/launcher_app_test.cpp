#include "runtime/app_copy/launcher_app.h"

#include "platform/code_seal.h"
#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/icns.h"
#include "platform/main_bundle.h"
#include "platform/menu_entries.h"
#include "platform/property_list.h"
#include "platform/text.h"
#include "platform/tools.h"
#include "profiles/app_paths.h"
#include "profiles/profile.h"
#include "runtime/app_copy/profile_icon.h"

#include "desktop_launch.h"
#include "fixture_app.h"
#include "hang_guard.h"
#include "icns_reader.h"
#include "shell_run.h"
#include "special_files.h"
#include "test_home.h"

#include <QBuffer>
#include <QDir>
#include <QFuture>
#include <QImage>
#include <QSemaphore>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

Profile makeProfile(const QString& name) {
    Profile profile;
    profile.id = QUuid(QStringLiteral("3F2A9C1B-1111-4222-8333-444444444444"));
    profile.name = name;
    profile.color = ProfileColor::teal;
    return profile;
}

QStringList launcherFolderEntries() {
    QStringList names = QDir(paths::launchersURL()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The image of the largest entry of the launcher's icon set.
QImage largestIcon(const QString& bundle) {
    const auto entries =
        testsupport::readIcns(testsupport::readFile(bundle + QStringLiteral("/Contents/Resources/icon.icns")));
    if (!entries || entries->isEmpty())
        return {};
    QImage best;
    for (const testsupport::IcnsEntry& entry : *entries) {
        const QImage image = QImage::fromData(entry.data, "PNG");
        if (image.width() > best.width())
            best = image;
    }
    return best;
}

TEST(LauncherApp, IsWrittenWithItsKeysScriptIconAndSealAndFollowsARename) {
    const Profile work = makeProfile(QStringLiteral("Work"));
    const QString bundle = createLauncher(work).bundle;
    EXPECT_EQ(bundle, paths::launchersURL() + QStringLiteral("/Claude Work.app"));

    const QVariantMap expected{
        {QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.quorvel.app.launcher.3f2a9c1b")},
        {QStringLiteral("CFBundleName"), QStringLiteral("Claude Work")},
        {QStringLiteral("CFBundleDisplayName"), QStringLiteral("Claude Work")},
        {QStringLiteral("CFBundleExecutable"), QStringLiteral("launch")},
        {QStringLiteral("CFBundleIconFile"), QStringLiteral("icon")},
        {QStringLiteral("CFBundlePackageType"), QStringLiteral("APPL")},
        {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
        {QStringLiteral("LSUIElement"), true},
        {QStringLiteral("QuorvelProfile"), QStringLiteral("3f2a9c1b")},
    };
    EXPECT_EQ(plist::readDictionary(bundle + QStringLiteral("/Contents/Info.plist")), expected);
    EXPECT_FALSE(plist::isBinary(testsupport::readFile(bundle + QStringLiteral("/Contents/Info.plist"))));
    EXPECT_EQ(files::mode(bundle + QStringLiteral("/Contents/MacOS/launch")), 0755u);
    EXPECT_EQ(largestIcon(bundle).size(), QSize(1024, 1024));
    EXPECT_TRUE(seal::verifyBundle(bundle).valid);
    EXPECT_EQ(findLauncher(work), bundle);

    Profile office = work;
    office.name = QStringLiteral("Office");
    createLauncher(office);
    EXPECT_EQ(launcherFolderEntries(), QStringList{QStringLiteral("Claude Office.app")});

    removeLauncher(office);
    EXPECT_TRUE(launcherFolderEntries().isEmpty());
    EXPECT_FALSE(hasLauncher(office));
}

TEST(LauncherApp, SafeNameOnlyInTheFileName) {
    const Profile profile = makeProfile(QStringLiteral("A/B:C"));
    const QString bundle = createLauncher(profile).bundle;
    EXPECT_EQ(bundle, paths::launchersURL() + QStringLiteral("/Claude A-B-C.app"));
    EXPECT_EQ(
        plist::readDictionary(bundle + QStringLiteral("/Contents/Info.plist"))->value(QStringLiteral("CFBundleName")),
        QStringLiteral("Claude A/B:C"));
}

TEST(LauncherApp, ForeignBundlesAreNeverMatchedButAreReplacedAtTheTargetPath) {
    const Profile profile = makeProfile(QStringLiteral("Work"));
    const QString other = paths::launchersURL() + QStringLiteral("/Other.app");
    testsupport::makeFolder(other + QStringLiteral("/Contents"));
    plist::writeFile(other + QStringLiteral("/Contents/Info.plist"),
                     QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("x")}}, plist::Format::Xml);
    testsupport::writeFile(paths::launchersURL() + QStringLiteral("/Claude Work.app/Contents/stale.txt"), "old");
    EXPECT_FALSE(hasLauncher(profile));

    createLauncher(profile);
    removeLauncher(profile);
    EXPECT_EQ(launcherFolderEntries(), QStringList{QStringLiteral("Other.app")});
}

// While the app is where it was, its open helper opens the link with it; once it has moved, the helper inside it
// has moved too, and the desktop's link handler takes the link.
TEST(LauncherApp, ScriptHandsExactlyTheProfileLinkToOpen) {
    const Profile profile = makeProfile(QStringLiteral("Work"));
    const QString link = QStringLiteral("quorvel://open?profile=3f2a9c1b");
    const QString helperFolder = testsupport::makeFolder(testsupport::home() + QStringLiteral("/helper"));
    const QString handlerFolder = testsupport::makeFolder(testsupport::home() + QStringLiteral("/handler"));
    tools::setPath(tools::Tool::xdgOpen, testsupport::writeRecorder(handlerFolder));

    struct Case {
        QString appPath;
        bool appExists;
        QString recordedIn;
        QList<QByteArray> expectedArgs;
    };
    const QString quoted = testsupport::home() + QStringLiteral("/it's \"here\" $HOME.app");
    const QList<Case> cases{
        {quoted, true, helperFolder, {"-a", quoted.toUtf8(), link.toUtf8(), ""}},
        {testsupport::home() + QStringLiteral("/moved away.app"), false, handlerFolder, {link.toUtf8(), ""}},
    };
    for (const Case& c : cases) {
        if (c.appExists) {
            testsupport::makeFolder(c.appPath);
            tools::setPath(tools::Tool::open, testsupport::writeRecorder(helperFolder));
        } else {
            tools::setPath(tools::Tool::open, c.appPath + QStringLiteral("/Contents/MacOS/quorvel-open"));
        }
        const QString script = testsupport::home() + QStringLiteral("/launch");
        testsupport::writeFile(script, launcherScript(profile, c.appPath).toUtf8());
        files::setMode(script, 0755);
        ASSERT_EQ(testsupport::runClean(script, {}).exitCode, 0);
        EXPECT_EQ(testsupport::readFile(c.recordedIn + QStringLiteral("/args")).split('\0'), c.expectedArgs);
    }
}

TEST(LauncherApp, ClaudeStyleTakesClaudesIconAndFallsBackToTheBadge) {
    Profile profile = makeProfile(QStringLiteral("Work"));
    profile.dockIcon = DockIconStyle::claude;
    const QImage badge = profileIconImage(profile).convertToFormat(QImage::Format_ARGB32);

    // No Claude installed: the badge.
    const QImage withoutClaude = largestIcon(createLauncher(profile).bundle).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(withoutClaude.pixel(512, 512), badge.pixel(512, 512));

    const QString claude = testsupport::makeFixtureApp(testsupport::home() + QStringLiteral("/Applications"));
    const QImage claudeIcon =
        QImage(claude + QStringLiteral("/Contents/Resources/electron.icns")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(claudeIcon.isNull());
    const QImage withClaude = largestIcon(createLauncher(profile).bundle).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(withClaude.pixel(withClaude.width() / 2, withClaude.height() / 2),
              claudeIcon.pixel(claudeIcon.width() / 2, claudeIcon.height() / 2));
    EXPECT_NE(withClaude.pixel(withClaude.width() / 2, withClaude.height() / 2), badge.pixel(512, 512));
}

// Pipes other programs left among the launchers or in place of Claude's icon hold up neither the look-up (a page
// refresh, Add to Dock, a rename) nor a new launcher.
TEST(LauncherApp, PipesAmongTheLaunchersOrInPlaceOfClaudesIconAreNeverOpened) {
    Profile profile = makeProfile(QStringLiteral("Work"));
    profile.dockIcon = DockIconStyle::claude;
    const QString claude = testsupport::makeFixtureApp(testsupport::home() + QStringLiteral("/Applications"));
    const QString icon = claude + QStringLiteral("/Contents/Resources/electron.icns");
    files::removeItem(icon);
    testsupport::makeFifo(icon);
    const QString foreign = testsupport::makeFolder(paths::launchersURL() + QStringLiteral("/A Pipe.app/Contents")) +
                            QStringLiteral("/Info.plist");
    testsupport::makeFifo(foreign);

    const testsupport::PipeRescue rescue({icon, foreign});
    EXPECT_FALSE(hasLauncher(profile));
    const QString bundle = createLauncher(profile).bundle;
    EXPECT_EQ(findLauncher(profile), bundle);
    EXPECT_FALSE(rescue.freed());
    // Claude's icon cannot be read, so the launcher wears the badge.
    const QImage badge = profileIconImage(profile).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(largestIcon(bundle).convertToFormat(QImage::Format_ARGB32).pixel(512, 512), badge.pixel(512, 512));
}

TEST(LauncherApp, ClaudesIconIsTakenAtItsLargestSize) {
    // Claude's icon file holds several sizes, the smallest first; each size here has its own colour.
    const auto png = [](int side, const QColor& color) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(color);
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return data;
    };
    const QString claude = testsupport::makeFixtureApp(testsupport::home() + QStringLiteral("/Applications"));
    testsupport::writeFile(claude + QStringLiteral("/Contents/Resources/electron.icns"),
                           icns::encode({{"icp4", png(16, Qt::blue)}, {"ic10", png(1024, Qt::red)}}));
    Profile profile = makeProfile(QStringLiteral("Work"));
    profile.dockIcon = DockIconStyle::claude;

    const QImage icon = largestIcon(createLauncher(profile).bundle);
    ASSERT_EQ(icon.size(), QSize(1024, 1024));
    EXPECT_EQ(icon.pixel(512, 512), qRgb(255, 0, 0));
}

// The menu lists each launcher by its profile: made, renamed, recoloured, joined by a profile of the same name, and
// removed, every entry there passes the validator, shows the launcher's label and icon, and opened through gio hands
// its own profile's link to the app.
TEST(LauncherApp, TheApplicationMenuFollowsEachLauncher) {
    const QString records = testsupport::makeFolder(testsupport::home() + QStringLiteral("/opened"));
    tools::setPath(tools::Tool::open, testsupport::writeRecorder(records));
    const auto openedLink = [&](const QString& entry) {
        files::tryRemoveItem(records + QStringLiteral("/args"));
        EXPECT_EQ(testsupport::gioLaunch(entry), 0);
        const QList<QByteArray> args = testsupport::recordedArguments(records);
        EXPECT_EQ(args.size(), 3);
        EXPECT_EQ(args.value(1), mainBundlePath().toUtf8());
        return QString::fromUtf8(args.value(2));
    };
    // A point of the badge's coloured ground, above its emblem.
    const QPoint ground(128, 40);
    const auto iconPixel = [&](const Profile& profile) {
        return QImage(testsupport::home() + QStringLiteral("/.local/share/icons/hicolor/256x256/apps/") +
                      launcherEntryId(profile) + QStringLiteral(".png"))
            .pixel(ground);
    };
    const auto renderedPixel = [&](const Profile& profile) {
        return profileIconImage(profile)
            .scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32)
            .pixel(ground);
    };

    Profile work = makeProfile(QStringLiteral("Work"));
    Profile twin = makeProfile(QStringLiteral("Office"));
    twin.id = QUuid(QStringLiteral("77777777-1111-4222-8333-444444444444"));
    twin.color = ProfileColor::orange;

    struct Step {
        const char* what;
        std::function<void()> act;
        QList<const Profile*> listed;
        QStringList launchers;
    };
    const QList<Step> steps{
        {"made", [&] { createLauncher(work); }, {&work}, {QStringLiteral("Claude Work.app")}},
        {"renamed",
         [&] {
             work.name = QStringLiteral("Office");
             createLauncher(work);
         },
         {&work},
         {QStringLiteral("Claude Office.app")}},
        {"recoloured",
         [&] {
             const QRgb before = iconPixel(work);
             work.color = ProfileColor::purple;
             createLauncher(work);
             EXPECT_NE(iconPixel(work), before);
         },
         {&work},
         {QStringLiteral("Claude Office.app")}},
        {"a second profile of the same name",
         [&] { createLauncher(twin); },
         {&work, &twin},
         {QStringLiteral("Claude Office 77777777.app"), QStringLiteral("Claude Office.app")}},
        {"the first removed", [&] { removeLauncher(work); }, {&twin}, {QStringLiteral("Claude Office 77777777.app")}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(launcherFolderEntries(), step.launchers);
        QStringList entries = QDir(menu::applicationsFolder()).entryList(QDir::Files);
        EXPECT_EQ(entries.size(), step.listed.size()) << entries.join(u' ').toStdString();
        for (const Profile* profile : step.listed) {
            const QString entry = menu::entryPath(launcherEntryId(*profile));
            EXPECT_EQ(testsupport::validationReport(entry), QString());
            const std::optional<menu::Entry> read = menu::readEntry(launcherEntryId(*profile));
            ASSERT_TRUE(read);
            EXPECT_EQ(read->name, QStringLiteral("Claude ") + profile->name);
            EXPECT_TRUE(read->shown);
            const QRgb shown = iconPixel(*profile);
            const QRgb rendered = renderedPixel(*profile);
            EXPECT_LE(std::abs(qRed(shown) - qRed(rendered)) + std::abs(qGreen(shown) - qGreen(rendered)) +
                          std::abs(qBlue(shown) - qBlue(rendered)),
                      6)
                << QColor(shown).name().toStdString() << " " << QColor(rendered).name().toStdString();
            EXPECT_EQ(openedLink(entry), QStringLiteral("quorvel://open?profile=") + paths::shortId(profile->id));
        }
    }
    EXPECT_FALSE(files::exists(menu::programLink(launcherEntryId(work)), files::Links::DoNotFollow));
}

// A name too long for a file name is cut in the launcher's file name only, where it leaves room for the short id
// that tells two profiles of one name apart.
TEST(LauncherApp, LongNamesAreCutInTheFileNameOnly) {
    const QList<QString> names{QString(245, u'x'), QString(90, QChar(0x6f22)), QStringLiteral("e\u0301").repeated(100)};
    for (const QString& name : names) {
        SCOPED_TRACE(name.left(10).toStdString());
        Profile first = makeProfile(name);
        Profile second = makeProfile(name);
        second.id = QUuid(QStringLiteral("77777777-1111-4222-8333-444444444444"));
        for (const Profile& profile : {first, second}) {
            const QString bundle = createLauncher(profile).bundle;
            const QString fileName = bundle.mid(bundle.lastIndexOf(u'/') + 1);
            EXPECT_LE(fileName.toUtf8().size(), 255);
            EXPECT_TRUE(fileName.endsWith(QStringLiteral(".app")));
            // Never half a character: the cut name is a start of the whole one, made of whole characters.
            const QString cut = fileName.mid(7).chopped(profile.id == first.id ? 4 : 13);
            EXPECT_TRUE(name.startsWith(cut));
            EXPECT_EQ(cut.size() % text::graphemes(name).first().size(), 0);
            EXPECT_EQ(plist::readDictionary(bundle + QStringLiteral("/Contents/Info.plist"))
                          ->value(QStringLiteral("CFBundleName")),
                      QStringLiteral("Claude ") + name);
            EXPECT_EQ(findLauncher(profile), bundle);
        }
        EXPECT_TRUE(hasLauncher(first));
        removeLauncher(first);
        removeLauncher(second);
        EXPECT_TRUE(launcherFolderEntries().isEmpty());
    }
}

// The new launcher is whole before the old one goes: a failed rebuild leaves the old launcher and its menu entry
// working, and nothing half-written beside it.
TEST(LauncherApp, AFailedRebuildKeepsTheLauncherThatWasThere) {
    const Profile work = makeProfile(QStringLiteral("Work"));
    const QString old = createLauncher(work).bundle;
    const QString failing = testsupport::home() + QStringLiteral("/failing-iconutil");
    testsupport::writeFile(failing, "#!/bin/sh\nexit 1\n");
    files::setMode(failing, 0755);
    tools::setPath(tools::Tool::iconutil, failing);

    Profile renamed = work;
    renamed.name = QStringLiteral("Office");
    EXPECT_THROW(createLauncher(renamed), Error);
    EXPECT_EQ(launcherFolderEntries(), QStringList{QStringLiteral("Claude Work.app")});
    EXPECT_EQ(findLauncher(renamed), old);
    EXPECT_TRUE(seal::verifyBundle(old).valid);
    EXPECT_EQ(menu::readEntry(launcherEntryId(work))->name, QStringLiteral("Claude Work"));
}

} // namespace

namespace {

// Two launchers of one profile (a write cut off before it dropped the old one, or two writes that overlapped) and a
// staging folder holding a launcher's files: the profile's next launcher write leaves exactly one, found by the
// profile's identity whatever its file name, and never takes the staging folder for a launcher.
TEST(LauncherApp, AWriteDropsEveryOtherLauncherOfTheProfileAndNoStagingFolderIsEverOne) {
    Profile work = makeProfile(QStringLiteral("Work"));
    const QString first = createLauncher(work).bundle;
    const QString second = paths::launchersURL() + QStringLiteral("/Claude Rename.app");
    files::copyItem(first, second);
    const QString staging = paths::launchersURL() + QStringLiteral("/.3f2a9c1b-left.building");
    files::copyItem(first, staging);
    const Profile other = [] {
        Profile profile = makeProfile(QStringLiteral("Other"));
        profile.id = QUuid(QStringLiteral("77777777-1111-4222-8333-444444444444"));
        return profile;
    }();
    const QString others = createLauncher(other).bundle;
    EXPECT_EQ(findLaunchers(work), (QStringList{second, first}));

    work.name = QStringLiteral("Renamed");
    const QString written = createLauncher(work).bundle;
    EXPECT_EQ(written, paths::launchersURL() + QStringLiteral("/Claude Renamed.app"));
    EXPECT_EQ(findLaunchers(work), QStringList{written});
    EXPECT_EQ(findLaunchers(other), QStringList{others});
    EXPECT_EQ(menu::readEntry(launcherEntryId(work))->bundle, written);

    removeLauncher(work);
    EXPECT_FALSE(hasLauncher(work));
    EXPECT_EQ(findLaunchers(other), QStringList{others});
}

// The launcher works without its entry in the application menu: an entry that cannot be written is told apart
// from a launcher that cannot be.
TEST(LauncherApp, AMenuEntryThatCannotBeWrittenLeavesTheLauncherWrittenAndSaysSo) {
    const Profile work = makeProfile(QStringLiteral("Work"));
    // A file where the menu's folder belongs, which not even root can write into.
    testsupport::writeFile(menu::applicationsFolder(), "in the way");

    const WrittenLauncher written = createLauncher(work);
    EXPECT_EQ(findLauncher(work), written.bundle);
    EXPECT_TRUE(seal::verifyBundle(written.bundle).valid);
    ASSERT_TRUE(written.menuEntryError);
    EXPECT_FALSE(written.menuEntryError->isEmpty());

    files::removeItem(menu::applicationsFolder());
    EXPECT_EQ(createLauncher(work).menuEntryError, std::nullopt);
    EXPECT_EQ(menu::readEntry(launcherEntryId(work))->bundle, written.bundle);
}

} // namespace

namespace {

// Two writes of one profile's launcher never overlap in the app, where the profile's jobs run one at a time; should
// they, each still stages in a folder of its own, so neither takes the other's files nor loses its own.
TEST(LauncherApp, WritesThatOverlapStageApartAndEachPutsAWholeLauncherInPlace) {
    Profile work = makeProfile(QStringLiteral("Work"));
    createLauncher(work);
    Profile first = work;
    first.name = QStringLiteral("First");
    Profile second = work;
    second.name = QStringLiteral("Second");
    const QString firstPath = paths::launchersURL() + QStringLiteral("/Claude First.app");

    QSemaphore staged;
    QSemaphore goOn;
    setLauncherStepHook([&](LauncherStep step, const QString& bundle) {
        if (step == LauncherStep::stagingBuilt && bundle == firstPath) {
            staged.release();
            goOn.acquire();
        }
    });
    QFuture<QString> held = QtConcurrent::run([first] {
        try {
            return createLauncher(first).bundle;
        } catch (const Error& error) {
            return error.message();
        }
    });
    QString secondPath;
    if (staged.tryAcquire(1, 60000))
        secondPath = createLauncher(second).bundle;
    goOn.release();
    const QString firstResult = held.result();
    setLauncherStepHook({});
    ASSERT_FALSE(secondPath.isEmpty());

    EXPECT_EQ(firstResult.toStdString(), firstPath.toStdString());
    for (const QString& bundle : {firstPath, secondPath}) {
        EXPECT_TRUE(seal::verifyBundle(bundle).valid) << bundle.toStdString();
        EXPECT_TRUE(findLaunchers(work).contains(bundle)) << bundle.toStdString();
    }
    // The profile's next write leaves one.
    EXPECT_EQ(findLaunchers(work).size(), 2);
    createLauncher(second);
    EXPECT_EQ(findLaunchers(work), QStringList{secondPath});
}

} // namespace
