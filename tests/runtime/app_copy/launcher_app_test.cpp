#include "runtime/app_copy/launcher_app.h"

#include "platform/code_seal.h"
#include "platform/file_ops.h"
#include "platform/icns.h"
#include "platform/property_list.h"
#include "platform/tools.h"
#include "profiles/app_paths.h"
#include "profiles/profile.h"
#include "runtime/app_copy/profile_icon.h"

#include "fixture_app.h"
#include "hang_guard.h"
#include "icns_reader.h"
#include "shell_run.h"
#include "special_files.h"
#include "test_home.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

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
    const QString bundle = createLauncher(work);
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
    const QString bundle = createLauncher(profile);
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
    const QImage withoutClaude = largestIcon(createLauncher(profile)).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(withoutClaude.pixel(512, 512), badge.pixel(512, 512));

    const QString claude = testsupport::makeFixtureApp(testsupport::home() + QStringLiteral("/Applications"));
    const QImage claudeIcon =
        QImage(claude + QStringLiteral("/Contents/Resources/electron.icns")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(claudeIcon.isNull());
    const QImage withClaude = largestIcon(createLauncher(profile)).convertToFormat(QImage::Format_ARGB32);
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
    const QString bundle = createLauncher(profile);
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

    const QImage icon = largestIcon(createLauncher(profile));
    ASSERT_EQ(icon.size(), QSize(1024, 1024));
    EXPECT_EQ(icon.pixel(512, 512), qRgb(255, 0, 0));
}

} // namespace
