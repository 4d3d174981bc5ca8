/*
 * Checks how the installed app is found, how its version and icon are read from the bundle, and
 * how the command-line tool is looked up. The app tests build bundles under the test home and
 * change them on disk between calls. The tool lookup tries fixed install places first and then
 * asks the login shell. For that part the fixture replaces the shell with a generated script and
 * passes its own install places.
 */
#include "fixture_app.h"
#include "test_home.h"

#include "platform/file_ops.h"
#include "platform/tools.h"
#include "profiles/app_paths.h"
#include "runtime/claude/claude_locator.h"

#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testsupport;
using namespace std::chrono_literals;

namespace {

TEST(ClaudeLocator, FindsClaudeByBundleIdentifierSkippingAppCopies) {
    makeFixtureApp(paths::runtimesURL() + QStringLiteral("/1a2b3c4d"));
    const QString applications = home() + QStringLiteral("/Applications");
    const QString fallback = home() + QStringLiteral("/Fallback/Claude.app");
    // The copy folder comes first, so only the skip keeps the copy from being chosen.
    const AppRegistry registry({paths::appDataURL(), applications});
    // The only bundle on disk is the copy, and the fallback does not exist yet, so there is
    // nothing to return.
    EXPECT_EQ(claudeAppURL(registry, fallback), std::nullopt);

    // An empty folder is enough: the fallback is taken because it exists, without a look at its
    // identifier.
    files::createFolders(fallback);
    EXPECT_EQ(claudeAppURL(registry, fallback), fallback);

    const QString installed = makeFixtureApp(applications);
    // Once a match turns up in a registry folder it goes before the fallback, which still exists.
    EXPECT_EQ(claudeAppURL(registry, fallback), installed);
    EXPECT_EQ(claudeAppURL(), installed);
}

// The build follows the short version after "+". A missing build, or one that is not text, counts
// as 0, while a missing or non-text short version leaves no version at all.
TEST(ClaudeLocator, AppVersionIsShortVersionPlusBuild) {
    struct Case {
        const char* name;
        FixtureAppOptions options;
        std::optional<QString> version;
    };
    const QList<Case> cases{
        {"XML",
         {.shortVersion = QStringLiteral("5.1231.2"), .build = QStringLiteral("27")},
         QStringLiteral("5.1231.2+27")},
        {"binary", {.build = QStringLiteral("3"), .format = plist::Format::Binary}, QStringLiteral("5.1231.2+3")},
        {"no build", {.build = std::nullopt}, QStringLiteral("5.1231.2+0")},
        {"build not a text", {.extraInfo = {{QStringLiteral("CFBundleVersion"), 27}}}, QStringLiteral("5.1231.2+0")},
        {"short version a number", {.extraInfo = {{QStringLiteral("CFBundleShortVersionString"), 5}}}, std::nullopt},
        {"no short version", {.extraInfo = {{QStringLiteral("CFBundleShortVersionString"), QVariant()}}}, std::nullopt},
    };
    for (const Case& testCase : cases) {
        // The cases share one bundle path, so an answer remembered by path alone would repeat the
        // version of the case before.
        const QString app = makeFixtureApp(home(), testCase.options);
        EXPECT_EQ(appVersion(app), testCase.version) << testCase.name;
    }
    const QString broken = makeFixtureApp(home(), {.name = QStringLiteral("Broken")});
    writeFile(broken + QStringLiteral("/Contents/Info.plist"), "not a property list");
    EXPECT_EQ(appVersion(broken), std::nullopt);
    EXPECT_EQ(appVersion(home() + QStringLiteral("/Missing.app")), std::nullopt);
}

TEST(ClaudeLocator, IconFileIsTheFirstIcnsResource) {
    // The upper-case extension checks that the match ignores case, and the text file beside it
    // checks that other resources are passed over.
    const QString app = makeFixtureApp(home(), {.iconFile = QStringLiteral("Icon.ICNS")});
    writeFile(app + QStringLiteral("/Contents/Resources/readme.txt"));
    EXPECT_EQ(appIconFile(app), app + QStringLiteral("/Contents/Resources/Icon.ICNS"));
    files::removeItem(app + QStringLiteral("/Contents/Resources/Icon.ICNS"));
    EXPECT_EQ(appIconFile(app), std::nullopt);
    // A missing resource folder must give the same answer as one without an icon.
    files::removeItem(app + QStringLiteral("/Contents/Resources"));
    EXPECT_EQ(appIconFile(app), std::nullopt);
}

class ClaudeCLIPath : public ::testing::Test {
protected:
    // The shell path outlives a single test, so it is reset here to keep the fake shell out of
    // later ones.
    void TearDown() override { tools::setPath(tools::Tool::loginShell, {}); }

    // Stands in for the user's login shell: it prints what its startup files would, runs the command it is given
    // with the folder on its search path, then prints what its logout files would.
    static void fakeShell(const QByteArray& startup, const QString& folder, const QByteArray& logout = {}) {
        const QString shell = home() + QStringLiteral("/fake-shell");
        // The script refuses flags other than -ilc, so these tests also fix how the shell is
        // called. PATH is set after the startup text and quoted, because a folder may contain a
        // space. The command runs through eval in the same shell, so a function defined at startup
        // is visible to it.
        writeFile(shell, "#!/bin/sh\n[ \"$1\" = -ilc ] || exit 1\n" + startup + "\nPATH='" + folder.toUtf8() +
                             "':/usr/bin:/bin\neval \"$2\"\n" + logout + "\n");
        files::setMode(shell, 0755);
        tools::setPath(tools::Tool::loginShell, shell);
    }

    static QString executable(const QString& path) {
        writeFile(path, "#!/bin/sh\n");
        // Without the execute bit the shell's search would pass over the file.
        files::setMode(path, 0755);
        return path;
    }

    // The install places inside the test home, so that a `claude` installed on the machine plays no part.
    static QStringList candidates() {
        return {home() + QStringLiteral("/opt/homebrew/bin/claude"), home() + QStringLiteral("/.local/bin/claude"),
                home() + QStringLiteral("/.claude/local/claude")};
    }
    static std::optional<QString> find(std::chrono::milliseconds limit = loginShellTimeLimit) {
        return claudeCLIPath(limit, candidates());
    }
};

TEST_F(ClaudeCLIPath, PrefersTheUsualInstallPlacesInTheirOrder) {
    EXPECT_EQ(
        claudeCLICandidates(),
        (QStringList{QStringLiteral("/opt/homebrew/bin/claude"), QStringLiteral("/usr/local/bin/claude"),
                     home() + QStringLiteral("/.local/bin/claude"), home() + QStringLiteral("/.claude/local/claude")}));
    // The shell offers a tool during the whole test, yet it must lose to an install place. Those
    // are then filled from last to first, and each new one has to take over from the one before.
    executable(home() + QStringLiteral("/shell/claude"));
    fakeShell({}, home() + QStringLiteral("/shell"));
    const QString local = executable(candidates().at(2));
    EXPECT_EQ(find(), local);
    const QString userBin = executable(candidates().at(1));
    EXPECT_EQ(find(), userBin);
    // A folder of that name is no tool.
    QDir().mkpath(candidates().at(0));
    EXPECT_EQ(find(), userBin);
}

TEST_F(ClaudeCLIPath, TakesWhatTheLoginShellNamesWhateverItPrintsAroundIt) {
    const QString folder = home() + QStringLiteral("/tools dir");
    const QString tool = executable(folder + QStringLiteral("/claude"));
    // This sequence moves the cursor home and clears the screen and the scrollback, as a logout
    // file might.
    const QByteArray clear = "printf '\\033[H\\033[2J\\033[3J'";
    struct Case {
        const char* what;
        QByteArray startup;
        QByteArray logout;
        std::optional<QString> found;
        bool onPath = true; // whether the shell's search path holds the tool's folder
    };
    // "/bin/sh" is a real executable, so taking the last printed line would pick the wrong tool. A
    // function makes the shell print a bare name instead of a path. In the last case the right
    // path is printed by the startup text and the command never runs, so output from outside the
    // command must not count.
    const QList<Case> cases{
        {"lines before and after", "echo welcome; echo noise >&2", clear, tool},
        {"text without a line end before", "printf 'motd'", "printf 'bye'", tool},
        {"a line the shell prints as its last", {}, "echo /bin/sh", tool},
        {"an exit status", {}, "exit 3", tool},
        {"a function, which prints its name", "claude() { :; }", {}, std::nullopt},
        {"no claude on the shell's path", {}, {}, std::nullopt, false},
        {"a shell that runs nothing", "echo " + tool.toUtf8() + "; exit 0", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        fakeShell(c.startup, c.onPath ? folder : home(), c.logout);
        EXPECT_EQ(find(), c.found) << c.what;
    }
}

TEST_F(ClaudeCLIPath, AShellThatWaitsForInputOrHangsFindsNothingWithinTheLimit) {
    const QString tool = executable(home() + QStringLiteral("/bin/claude"));
    // Input is empty, so a startup file that reads it goes on at once.
    fakeShell("read answer", home() + QStringLiteral("/bin"));
    EXPECT_EQ(find(), tool);

    // The hang comes after the command has run, so the tool's path may already be printed, and the
    // result is still nothing. With exec the sleep replaces the shell, so ending that one process
    // leaves no child behind.
    fakeShell({}, home() + QStringLiteral("/bin"), "exec sleep 60");
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(find(300ms), std::nullopt);
    // Far below the shell's minute, and far above what the limit takes on a busy machine.
    EXPECT_LT(clock.elapsed(), 30000);
}

TEST_F(ClaudeCLIPath, AShellThatCannotStartFindsNothing) {
    // No install place is filled either, so the failed start has to end in an empty result.
    tools::setPath(tools::Tool::loginShell, home() + QStringLiteral("/no-shell"));
    EXPECT_EQ(find(), std::nullopt);
}

} // namespace
