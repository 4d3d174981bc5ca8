/*
 * Checks the report that IsolationCheck::run gives for one profile, comparing titles, verdicts and
 * details of its items by position, so the order of the items is part of what is fixed here. The
 * fixture stores profiles with chosen folders; each test then passes run a profile, the store, the
 * running processes and a flag for per-profile icons. Folder and plugin lines are tested with no
 * processes at all. The live lines need one started through the engine, so that test opens a
 * profile, waits until it runs and quits it at the end.
 */
#include "runtime/engine/isolation_check.h"

#include "engine_fixture.h"
#include "hang_deadline.h"
#include "test_home.h"

#include "platform/file_ops.h"
#include "runtime/app_copy/runtime_manager.h"

#include <QTest>

using namespace quorvel;
using namespace quorvel::testsupport;

namespace {

QStringList titles(const QList<IsolationCheck::Item>& items) {
    QStringList result;
    for (const IsolationCheck::Item& item : items)
        result.append(item.title);
    return result;
}

class IsolationCheckTest : public EngineTest {
protected:
    // The folders are set after the profile was added, so the store has to be updated: run finds
    // the other profiles there and would otherwise compare against the folders addProfile chose.
    Profile addWithFolders(const QString& name, const QString& desktopDir, const QString& codeDir) {
        Profile profile = addProfile(name);
        profile.desktopDir = desktopDir;
        profile.codeDir = codeDir;
        store->update(profile);
        return profile;
    }
};

TEST_F(IsolationCheckTest, FolderLinesFindSharedAndNestedFolders) {
    const QString p = home() + QStringLiteral("/p");
    const Profile outer = addWithFolders(QStringLiteral("Outer"), p, home() + QStringLiteral("/outer-code"));
    const Profile inner =
        addWithFolders(QStringLiteral("Inner"), home() + QStringLiteral("/inner"), p + QStringLiteral("/code"));
    addWithFolders(QStringLiteral("Sibling"), p + QStringLiteral("/code-old"),
                   home() + QStringLiteral("/sibling-code"));
    // Twin shares just its code folder with Outer; one folder in common is enough to fail the
    // uniqueness line.
    const Profile twin = addWithFolders(QStringLiteral("Twin"), home() + QStringLiteral("/twin"),
                                        home() + QStringLiteral("/outer-code"));

    const QList<IsolationCheck::Item> innerItems = IsolationCheck::run(inner, *store, {}, false);
    // An assertion rather than an expectation, since the lines below index up to item 4.
    ASSERT_EQ(innerItems.size(), 5);
    EXPECT_EQ(titles(innerItems),
              (QStringList{QStringLiteral("Folders are unique"), QStringLiteral("Folders are not nested"),
                           QStringLiteral("Desktop folder writable"),
                           QStringLiteral("Plugins live inside this profile"), QStringLiteral("Live process")}));
    EXPECT_TRUE(innerItems[0].ok);
    EXPECT_EQ(innerItems[0].detail, QStringLiteral("No other profile uses either folder."));
    // Inner's code folder p/code lies in Outer's desktop folder p, so nesting is found across the
    // two kinds of folder.
    EXPECT_FALSE(innerItems[1].ok);
    EXPECT_EQ(innerItems[1].detail, QStringLiteral("Inside “Outer”'s folder."));
    // The folder does not exist yet, which counts as writable.
    EXPECT_TRUE(innerItems[2].ok);
    EXPECT_EQ(innerItems[2].detail, QStringLiteral("~/inner"));
    EXPECT_EQ(innerItems[3].detail, QStringLiteral("No plugins installed."));
    EXPECT_EQ(innerItems[4].detail,
              QStringLiteral("Not running. Open it, then verify again to check the live process."));

    // Another profile inside this one's folder is not this one's fault; "code-old" is no folder inside "p".
    const QList<IsolationCheck::Item> outerItems = IsolationCheck::run(outer, *store, {}, false);
    EXPECT_TRUE(outerItems[1].ok);
    EXPECT_EQ(outerItems[1].detail, QStringLiteral("Neither folder sits inside another profile's."));
    EXPECT_FALSE(outerItems[0].ok);
    EXPECT_TRUE(outerItems[0].detail.contains(QStringLiteral("Twin"))) << qPrintable(outerItems[0].detail);
    // Sharing fails for both profiles involved, unlike nesting, which fails only for the one
    // inside.
    EXPECT_FALSE(IsolationCheck::run(twin, *store, {}, false)[0].ok);
}

TEST_F(IsolationCheckTest, PluginPathsOutsideTheProfileAreCounted) {
    const Profile profile = addProfile(QStringLiteral("Q"));
    const QString file = profile.codeDir + QStringLiteral("/plugins/installed_plugins.json");
    struct Case {
        QByteArray json;
        bool ok;
        QString detail;
    };
    // Lies under the home folder, which is why the expected detail shows it shortened to
    // "~/.claude/…".
    const QByteArray outside = (home() + QStringLiteral("/.claude/plugins/cache/x")).toUtf8();
    const QByteArray inside = (profile.codeDir + QStringLiteral("/plugins/cache/y")).toUtf8();
    // Text that is not JSON and a plugin whose value is an object instead of a list both read as
    // no plugins, while an empty "plugins" object counts 0 paths. An entry without installPath is
    // not counted, so two entries give 1. In the last case two of three paths are outside: the one
    // in the home folder, named as the example because it comes first, and "<codeDir>-old/p",
    // which begins with the code folder's text but is not in it.
    const QList<Case> cases{
        {R"({"plugins": {}})", true, QStringLiteral("0 plugin path(s) checked.")},
        {"not json", true, QStringLiteral("No plugins installed.")},
        {R"({"plugins": {"a": {"installPath": "x"}}})", true, QStringLiteral("No plugins installed.")},
        {R"({"plugins": {"a": [{"installPath": ")" + inside + R"("}, {"other": 1}]}})", true,
         QStringLiteral("1 plugin path(s) checked.")},
        {R"({"plugins": {"a": [{"installPath": ")" + inside + R"("}], "b": [{"installPath": ")" + outside +
             R"("}, {"installPath": ")" + profile.codeDir.toUtf8() + R"(-old/p"}]}})",
         false,
         QStringLiteral("2 plugin(s) point elsewhere, e.g. ~/.claude/plugins/cache/x. Use Copy Plugins to fix.")},
    };
    for (const Case& c : cases) {
        writeFile(file, c.json);
        // Item 3 is the plugin line, in the order the folder test fixes.
        const IsolationCheck::Item item = IsolationCheck::run(profile, *store, {}, false)[3];
        EXPECT_EQ(item.ok, c.ok) << c.json.constData();
        EXPECT_EQ(item.detail, c.detail) << c.json.constData();
    }
}

TEST_F(IsolationCheckTest, LiveLinesCheckTheRunningProcess) {
    const Profile profile = addProfile(QStringLiteral("Live"));
    Engine& engine = startEngine();
    engine.open(profile);
    ASSERT_TRUE(waitUntilRunning(profile));

    const QList<IsolationCheck::Item> items = IsolationCheck::run(profile, *store, engine.running(), false);
    // A running process replaces the single "Live process" line with two: four folder and plugin
    // lines plus two make six.
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items[4].title, QStringLiteral("Running with its own data folder"));
    EXPECT_TRUE(items[4].ok);
    // Dropping the home prefix leaves the rest with its leading slash, so "/h/x" with home "/h"
    // becomes "~/x".
    EXPECT_EQ(items[4].detail, QStringLiteral("~") + profile.desktopDir.mid(home().size()));
    EXPECT_EQ(items[5].title, QStringLiteral("Running with its own Claude Code folder"));
    EXPECT_TRUE(items[5].ok);

    // Per-profile icons on while it runs from the shared Claude.
    const QList<IsolationCheck::Item> withIcons = IsolationCheck::run(profile, *store, engine.running(), true);
    ASSERT_EQ(withIcons.size(), 7);
    EXPECT_FALSE(withIcons[6].ok);
    EXPECT_EQ(withIcons[6].detail, QStringLiteral("Running from the shared Claude.app. Quit and reopen from Quorvel."));

    // Another profile's folders on the same process fail both live lines.
    Profile other = profile;
    // The copy differs from the running profile in its folders alone, so the failures come from
    // comparing the process with the folders passed in.
    other.desktopDir = home() + QStringLiteral("/other/desktop");
    other.codeDir = home() + QStringLiteral("/other/code");
    const QList<IsolationCheck::Item> wrong = IsolationCheck::run(other, *store, engine.running(), false);
    EXPECT_FALSE(wrong[4].ok);
    EXPECT_FALSE(wrong[5].ok);

    engine.quit(profile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.isRunning(profile); }, hangDeadlineMs));
}

} // namespace
