/*
 * Checks which reading of the Dock's list is taken as current, and what a write does when the file
 * changes before it is read back. The list can come from the preferences file or from the
 * "defaults" tool, which DockReadersTest swaps for a script whose output each test chooses. The
 * write tests use a hook that alters the file between the write and its check, then compare the
 * file, the backups and the restart count with what was there before.
 */
#include "dock_fixture.h"

#include "platform/file_ops.h"
#include "platform/property_list.h"
#include "platform/tools.h"
#include "runtime/dock/dock_list.h"
#include "runtime/dock/dock_pinning.h"
#include "runtime/dock/dock_restart.h"

#include "test_home.h"

using namespace quorvel;

namespace {

// The prefix shows where a list came from: tiles("old", 2) gives old0 and old1, which differ from
// the tiles of any other prefix used here.
QVariantList tiles(const QString& prefix, int count) {
    QVariantList result;
    for (int i = 0; i < count; ++i)
        result.append(DockTest::foreignTile(QStringLiteral("/Applications/%1%2.app").arg(prefix).arg(i),
                                            prefix + QString::number(i)));
    return result;
}

// A "defaults" tool that prints whatever the test puts into its output file.
class DockReadersTest : public DockTest {
protected:
    void SetUp() override {
        DockTest::SetUp();
        m_output = testsupport::home() + QStringLiteral("/defaults-output");
        const QString script = testsupport::home() + QStringLiteral("/fake-defaults");
        // Finds the output file beside itself and ignores its arguments, so it prints the same
        // whatever it is asked for.
        testsupport::writeFile(script, "#!/bin/sh\nexec cat \"$(dirname \"$0\")/defaults-output\"\n");
        files::setMode(script, 0755);
        tools::setPath(tools::Tool::defaults, script);
    }
    void TearDown() override {
        // The path is kept outside the fixture, and later tests on plain DockTest expect the usual
        // tool.
        tools::setPath(tools::Tool::defaults, {});
        DockTest::TearDown();
    }
    void exportDefaults(const QByteArray& output) { testsupport::writeFile(m_output, output); }
    void exportDefaults(const QVariantList& apps) {
        exportDefaults(plist::serialize(QVariantMap{{QStringLiteral("persistent-apps"), apps}}, plist::Format::Xml));
    }

    QString m_output;
};

TEST_F(DockReadersTest, TheLongerListWinsAndTheFileOnATie) {
    // A single tile more, 31 against 30, is enough for the tool's list to win.
    writeDock(tiles(QStringLiteral("prefs"), 30));
    exportDefaults(tiles(QStringLiteral("tool"), 31));
    EXPECT_EQ(currentDockApps(), tiles(QStringLiteral("tool"), 31));

    exportDefaults(tiles(QStringLiteral("tool"), 30));
    EXPECT_EQ(currentDockApps(), tiles(QStringLiteral("prefs"), 30));

    // An empty file loses to the tool's 30 tiles, so the preference for the file holds only
    // between equal lengths.
    writeDock({});
    EXPECT_EQ(currentDockApps(), tiles(QStringLiteral("tool"), 30));
}

TEST_F(DockReadersTest, AnUnusableExportReadsAsEmpty) {
    const struct {
        const char* name;
        QByteArray output;
    } cases[] = {
        {"nothing printed", {}},
        {"not a property list", "Domain com.apple.dock does not exist"},
        {"root not a dictionary", plist::serialize(QVariantList{}, plist::Format::Xml)},
        {"no list", plist::serialize(QVariantMap{{QStringLiteral("tilesize"), 48}}, plist::Format::Xml)},
        {"list with a string",
         plist::serialize(QVariantMap{{QStringLiteral("persistent-apps"), QVariantList{QStringLiteral("x")}}},
                          plist::Format::Binary)},
    };
    writeDock(tiles(QStringLiteral("prefs"), 2));
    for (const auto& c : cases) {
        exportDefaults(c.output);
        // Checked apart from the chosen list: the one holding a string has length 1 and would lose
        // to two tiles anyway, which would hide that it was accepted.
        EXPECT_TRUE(readDockViaDefaults().isEmpty()) << c.name;
        EXPECT_EQ(currentDockApps(), tiles(QStringLiteral("prefs"), 2)) << c.name;
    }

    // A tool that can't be started counts as an empty reading, like one that prints nothing
    // useful.
    tools::setPath(tools::Tool::defaults, testsupport::home() + QStringLiteral("/no-such-tool"));
    EXPECT_TRUE(readDockViaDefaults().isEmpty());
    EXPECT_EQ(currentDockApps(), tiles(QStringLiteral("prefs"), 2));
}

TEST_F(DockTest, TheDefaultsHelperExportsTheDockFile) {
    // No script is set here, and there is no preferences file yet.
    EXPECT_TRUE(readDockViaDefaults().isEmpty());
    writeDock(tiles(QStringLiteral("app"), 3));
    EXPECT_EQ(readDockViaDefaults(), tiles(QStringLiteral("app"), 3));
}

TEST_F(DockTest, AWriteThatTakesIsBackedUpAndRestartsTheDock) {
    writeDock(tiles(QStringLiteral("old"), 2));
    const int restarts = dockRestartCount();

    EXPECT_TRUE(writeDockApps(tiles(QStringLiteral("new"), 3)));
    EXPECT_EQ(dockOnDisk(), tiles(QStringLiteral("new"), 3));
    EXPECT_EQ(dockDomainOnDisk().value(QStringLiteral("tilesize")), 48.0);
    EXPECT_EQ(dockRestartCount(), restarts + 1);
    ASSERT_EQ(backupNames().size(), 1);
    EXPECT_EQ(backupContent(backupNames().first()), tiles(QStringLiteral("old"), 2));
}

// Something else (the Dock itself, on a real machine) changes the list between our write and its read-back.
TEST_F(DockTest, AWriteWhoseReadBackDiffersIsRolledBack) {
    const QVariantList before = tiles(QStringLiteral("old"), 3);
    // Pinning onto three tiles writes four, and each hook leaves fewer to be read back: three
    // other tiles, none, or nothing that is a list.
    const struct {
        const char* name;
        std::function<void()> meanwhile;
    } cases[] = {
        {"a tile dropped", [] { writeDock(tiles(QStringLiteral("other"), 3)); }},
        {"list gone", [] { writeDock({}); }},
        {"file unreadable", [] { testsupport::writeFile(dockPlistPath(), "garbage"); }},
        {"list of another type",
         [] {
             // The file is a sound dictionary here; only the type of the value is wrong.
             plist::writeFile(dockPlistPath(), QVariantMap{{QStringLiteral("persistent-apps"), QStringLiteral("x")}},
                              plist::Format::Binary);
         }},
    };
    for (const auto& c : cases) {
        writeDock(before);
        setDockReadBackHook(c.meanwhile);
        const int restarts = dockRestartCount();
        // Backups pile up over the cases, so each case looks for one more than before and takes
        // the last name as its own.
        const qsizetype backups = backupNames().size();

        EXPECT_FALSE(pinToDock(QStringLiteral("/Applications/New.app"), QStringLiteral("New"), std::nullopt)) << c.name;
        EXPECT_EQ(dockOnDisk(), before) << c.name;
        // A write that was rolled back must not restart the Dock, as the list is what it was.
        EXPECT_EQ(dockRestartCount(), restarts) << c.name;
        ASSERT_EQ(backupNames().size(), backups + 1) << c.name;
        EXPECT_EQ(backupContent(backupNames().last()), before) << c.name;
    }
}

TEST_F(DockTest, AFailedWriteOverAnEmptyReadIsNotRolledBack) {
    writeDock({});
    setDockReadBackHook([] { testsupport::writeFile(dockPlistPath(), "garbage"); });
    // Calls the write directly, because pinToDock refuses an empty list before it gets that far.
    EXPECT_FALSE(writeDockApps(tiles(QStringLiteral("new"), 1)));
    // The hook's text still stands, so nothing was written after the failed check. With an empty
    // list before, there were no tiles to put back.
    EXPECT_EQ(testsupport::readFile(dockPlistPath()), QByteArray("garbage"));
    EXPECT_TRUE(backupNames().isEmpty());
}

} // namespace
