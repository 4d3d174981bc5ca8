#include "runtime/app_copy/launcher_repair.h"

#include "dock/dock_fixture.h"

#include "platform/code_seal.h"
#include "platform/file_ops.h"
#include "platform/menu_entries.h"
#include "profiles/app_paths.h"
#include "profiles/profile.h"
#include "runtime/app_copy/launcher_app.h"
#include "runtime/dock/dock_pinning.h"
#include "runtime/dock/dock_tiles.h"

#include "test_home.h"

#include <QDir>

#include <functional>
#include <optional>

using namespace quorvel;

namespace {

const QString finder = QStringLiteral("/System/Applications/Finder.app");

// What a kill between two steps of a launcher write leaves: the steps before it done, none after it, and no
// clean-up, which the write's own failure handling would do.
struct CutOff {};

Profile workProfile() {
    Profile profile;
    profile.id = QUuid(QStringLiteral("3F2A9C1B-1111-4222-8333-444444444444"));
    profile.name = QStringLiteral("Work");
    profile.color = ProfileColor::blue;
    return profile;
}

QStringList launchersFolder() {
    return QDir(paths::launchersURL()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList menuEntries() {
    return QDir(menu::applicationsFolder()).entryList(QDir::Files);
}

class LauncherRepairTest : public DockTest {
protected:
    void TearDown() override {
        setLauncherStepHook({});
        DockTest::TearDown();
    }
};

// A launcher write cut off at any moment, or never begun (the app ended once the edit was saved, before its apply), for
// a rename (the launcher moves to a new file name) and for a new colour (it is replaced where it is), leaves after the
// next start one launcher of the profile under its name, sealed, listed once in the application menu by its path and
// name, no staging folder, and the launcher's Dock tile pointing at it.
TEST_F(LauncherRepairTest, AWriteCutOffAtAnyMomentLeavesOneLauncherItsEntryAndItsTileAfterTheNextStart) {
    const struct {
        const char* name;
        std::function<void(Profile&)> change;
    } changes[] = {
        {"renamed", [](Profile& p) { p.name = QStringLiteral("Office"); }},
        {"recoloured", [](Profile& p) { p.color = ProfileColor::red; }},
    };
    const std::optional<LauncherStep> moments[] = {std::nullopt, LauncherStep::stagingBuilt, LauncherStep::swappedIn,
                                                   LauncherStep::formerRemoved, LauncherStep::menuEntryWritten};
    for (const auto& change : changes) {
        for (const std::optional<LauncherStep> moment : moments) {
            SCOPED_TRACE(std::string(change.name) +
                         (moment ? " cut off at step " + std::to_string(int(*moment)) : " never written"));
            files::tryRemoveItem(paths::launchersURL());
            files::tryRemoveItem(menu::applicationsFolder());
            const Profile work = workProfile();
            const QString before = createLauncher(work).bundle;
            writeDock({foreignTile(finder, QStringLiteral("Finder"))});
            ASSERT_TRUE(pinToDock(before, QStringLiteral("Claude Work"), launcherBundleIdentifier(work)));

            Profile changed = work;
            change.change(changed);
            if (moment) {
                setLauncherStepHook([moment](LauncherStep step, const QString&) {
                    if (step == *moment)
                        throw CutOff();
                });
                EXPECT_THROW(createLauncher(changed), CutOff);
                setLauncherStepHook({});
            }
            // Whatever the write left, no staging folder counts as a launcher.
            for (const QString& launcher : findLaunchers(changed))
                EXPECT_TRUE(launcher.endsWith(QStringLiteral(".app"))) << launcher.toStdString();

            // The next start: the launchers first, then the engine's first refresh of the Dock's tiles.
            repairLaunchers({changed});
            refreshDockLabels({changed});

            const QStringList launchers = findLaunchers(changed);
            ASSERT_EQ(launchers.size(), 1) << launchersFolder().join(u',').toStdString();
            const QString launcher = launchers.first();
            EXPECT_EQ(launcher,
                      paths::launchersURL() + QStringLiteral("/Claude ") + changed.name + QStringLiteral(".app"));
            EXPECT_EQ(launchersFolder(), QStringList{launcher.mid(launcher.lastIndexOf(u'/') + 1)});
            EXPECT_TRUE(seal::verifyBundle(launcher).valid);
            EXPECT_EQ(menuEntries(), QStringList{launcherEntryId(changed) + QStringLiteral(".desktop")});
            const std::optional<menu::Entry> entry = menu::readEntry(launcherEntryId(changed));
            ASSERT_TRUE(entry);
            EXPECT_EQ(entry->bundle, launcher);
            EXPECT_EQ(entry->name, QStringLiteral("Claude ") + changed.name);
            EXPECT_TRUE(files::exists(menu::programLink(launcherEntryId(changed))));
            EXPECT_EQ(launcherTiles(changed), QStringList{launcher});
            EXPECT_EQ(dockOnDisk().size(), 2);
        }
    }
}

} // namespace
