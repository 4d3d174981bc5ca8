/*
 * Checks how application bundles are recognised by path, read from their property lists and found
 * by AppRegistry. The bundles are built below the test home by makeFixtureApp, whose returned path
 * is what the lookups are compared with. Real folders, links and a pipe stand beside them, since
 * the scan has to decide which of these to enter, list or pass over.
 */
#include "fixture_app.h"
#include "hang_guard.h"
#include "special_files.h"
#include "test_home.h"

#include "platform/app_bundle.h"
#include "platform/app_registry.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

using namespace quorvel;
using namespace quorvel::testsupport;

namespace {

TEST(AppBundle, FindsTheBundleThatHoldsAnExecutable) {
    // The executable must lie directly in Contents/MacOS of a folder with a name before ".app", on
    // an absolute path. With nested bundles the innermost one counts, so the helper's path gives
    // the helper and not Claude.app. A further folder such as MacOS/sub already gives nothing.
    const QList<std::pair<QString, std::optional<QString>>> cases{
        {QStringLiteral("/Applications/Claude.app/Contents/MacOS/Claude"), QStringLiteral("/Applications/Claude.app")},
        {QStringLiteral("/a b/Claude.app/Contents/Frameworks/Claude Helper.app/Contents/MacOS/Claude Helper"),
         QStringLiteral("/a b/Claude.app/Contents/Frameworks/Claude Helper.app")},
        {QStringLiteral("/x/Claude.app/Contents/Resources/run"), std::nullopt},
        {QStringLiteral("/x/Claude.app/Contents/MacOS/sub/run"), std::nullopt},
        {QStringLiteral("/x/Claude/Contents/MacOS/run"), std::nullopt},
        {QStringLiteral("/.app/Contents/MacOS/run"), std::nullopt},
        {QStringLiteral("Claude.app/Contents/MacOS/Claude"), std::nullopt},
        {QStringLiteral("/usr/bin/zsh"), std::nullopt},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(bundle::enclosingBundle(path), expected) << path.toStdString();
}

TEST(AppBundle, ReadsIdentifierAndExecutableAndRefusesAnExecutableOutsideTheBundle) {
    const QString app = makeFixtureApp(home(), {.format = plist::Format::Binary});
    EXPECT_EQ(bundle::identifier(app), QStringLiteral("com.anthropic.claudefordesktop"));
    EXPECT_EQ(bundle::executablePath(app), app + QStringLiteral("/Contents/MacOS/Claude"));

    // Taken from Contents/MacOS, "../../../bin/sh" climbs past Contents and the bundle to a bin
    // folder beside it. The name ".." would lead to Contents, and the empty one to the MacOS
    // folder itself.
    for (const QString& name : {QStringLiteral("../../../bin/sh"), QStringLiteral(".."), QString()}) {
        const QString bad = makeFixtureApp(home(), {.extraInfo = {{QStringLiteral("CFBundleExecutable"), name}}});
        EXPECT_FALSE(bundle::executablePath(bad)) << name.toStdString();
    }
    // An invalid value stands in for the executable's name and a number for the identifier.
    // Neither may be turned into text: the identifier has to be absent, not "7".
    const QString missing = makeFixtureApp(home(), {.extraInfo = {{QStringLiteral("CFBundleExecutable"), QVariant()},
                                                                  {QStringLiteral("CFBundleIdentifier"), 7}}});
    EXPECT_FALSE(bundle::executablePath(missing));
    EXPECT_FALSE(bundle::identifier(missing));
    EXPECT_FALSE(bundle::identifier(home() + QStringLiteral("/Nothing.app")));
}

TEST(AppBundle, OneCheckDecidesWhichFileNamesAreSafe) {
    for (const QString& name : {QStringLiteral("Claude"), QStringLiteral("Claude Helper (GPU)"),
                                QStringLiteral("electron.icns"), QStringLiteral("Ünïcödé")})
        EXPECT_TRUE(bundle::isSafeFileName(name)) << name.toStdString();
    // Refused are names that are empty or could lead to another folder, quotes and characters with
    // a meaning to a shell, line breaks and NUL. Two dots are refused anywhere in the name, so
    // "a..b" fails although it names no parent folder.
    for (const QString& name : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a..b"),
                                QStringLiteral("a/b"), QStringLiteral("it's"), QStringLiteral("a\"b"),
                                QStringLiteral("$HOME"), QStringLiteral("`id`"), QStringLiteral("a\\b"),
                                QStringLiteral("a\nb"), QStringLiteral("a\rb"), QStringLiteral("a") + QChar(0) + u'b'})
        EXPECT_FALSE(bundle::isSafeFileName(name)) << name.toStdString();
}

TEST(AppRegistry, ListsBundlesOfEachRootAndItsFoldersByNameWithoutEnteringBundles) {
    const QString first = home() + QStringLiteral("/first");
    const QString second = home() + QStringLiteral("/second");
    const QString outer = makeFixtureApp(first, {.name = QStringLiteral("Outer")});
    // A bundle inside another bundle is not looked at.
    makeFixtureApp(outer + QStringLiteral("/Contents/Frameworks"), {.name = QStringLiteral("Inner")});
    const QString nested = makeFixtureApp(first + QStringLiteral("/Utilities"), {.name = QStringLiteral("B")});
    // Apps are installed in a root or one folder down; the trees below (an extracted program) are not walked.
    makeFixtureApp(first + QStringLiteral("/Tree/Deep"), {.name = QStringLiteral("C")});
    const QString beta = makeFixtureApp(first, {.name = QStringLiteral("beta")});
    const QString fromSecond = makeFixtureApp(second, {.name = QStringLiteral("A")});
    makeFixtureApp(first, {.name = QStringLiteral("Other"), .bundleIdentifier = QStringLiteral("com.example.other")});
    // A linked bundle is listed; a linked folder is not followed.
    const QString linkedApp = first + QStringLiteral("/Linked.app");
    ASSERT_TRUE(QFile::link(fromSecond, linkedApp));
    ASSERT_TRUE(QFile::link(second, first + QStringLiteral("/LinkedFolder")));

    // The root in the middle does not exist; it adds nothing and must not end the scan before the
    // third.
    const AppRegistry registry({first, home() + QStringLiteral("/missing"), second});
    // The order is root by root, the root's own bundles before those in its folders. Names are
    // compared without regard to case: "beta" comes before "Linked", which a plain comparison
    // would reverse. A comes last despite its name because its root does, and it appears a second
    // time under the link's path.
    EXPECT_EQ(registry.applicationsWithBundleIdentifier(QStringLiteral("com.anthropic.claudefordesktop")),
              QStringList({beta, linkedApp, outer, nested, fromSecond}));
    EXPECT_TRUE(registry.applicationsWithBundleIdentifier(QStringLiteral("com.example.none")).isEmpty());
}

// Other programs put what they like into ~/Applications: here a property list with a NUL byte in its document type
// and a pipe in a property list's place. The scan passes over both and finds the app.
TEST(AppRegistry, PassesOverBundlesWhosePropertyListIsDamagedOrAPipe) {
    const QString applications = home() + QStringLiteral("/Applications");
    const QString app = makeFixtureApp(applications);
    // The length is given because the text holds a NUL, at which a plain C string would end. The
    // lines add up to 39 + 19 + 22 + 8 + 9 = 97 bytes.
    writeFile(applications + QStringLiteral("/A Nul.app/Contents/Info.plist"),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist \0>\n<plist version=\"1.0\">\n"
                         "<dict/>\n</plist>\n",
                         97));
    const QString pipe =
        makeFolder(applications + QStringLiteral("/A Pipe.app/Contents")) + QStringLiteral("/Info.plist");
    makeFifo(pipe);

    // Opening a pipe to read normally blocks until somebody opens it to write, so the scan runs
    // under a time limit, with the rescue set up beforehand.
    const PipeRescue rescue({pipe});
    // The closure holds its own share of the list, so the list stays alive for as long as the
    // closure does, even if the test body ends first.
    const auto found = std::make_shared<QStringList>();
    EXPECT_TRUE(endsWithin(std::chrono::milliseconds(hangDeadlineMs), [found] {
        *found = AppRegistry().applicationsWithBundleIdentifier(QStringLiteral("com.anthropic.claudefordesktop"));
    }));
    EXPECT_FALSE(rescue.freed());
    EXPECT_EQ(*found, QStringList{app});
}

TEST(AppRegistry, LooksInTheHomeApplicationsFolderByDefault) {
    const QString app = makeFixtureApp(home() + QStringLiteral("/Applications"));
    EXPECT_TRUE(
        AppRegistry().applicationsWithBundleIdentifier(QStringLiteral("com.anthropic.claudefordesktop")).contains(app));
}

} // namespace
