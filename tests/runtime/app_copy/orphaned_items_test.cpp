#include "runtime/app_copy/orphaned_items.h"

#include "platform/file_ops.h"
#include "platform/menu_entries.h"
#include "platform/property_list.h"
#include "profiles/app_paths.h"
#include "profiles/profile.h"
#include "runtime/app_copy/launcher_app.h"
#include "runtime/app_copy/runtime_manager.h"

#include "test_home.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

Profile profileNamed(const QString& name, const QString& id) {
    Profile profile;
    profile.id = QUuid(id);
    profile.name = name;
    return profile;
}

// A copy folder as a build leaves it, as far as its identity goes: the app's property list and the profile's
// variables.
void makeCopy(const QString& folder, const QString& bundleIdentifier) {
    files::createFolders(folder + u"/Claude.app/Contents"_s);
    plist::writeFile(folder + u"/Claude.app/Contents/Info.plist"_s,
                     QVariantMap{{u"CFBundleIdentifier"_s, bundleIdentifier}}, plist::Format::Xml);
    testsupport::writeFile(folder + u"/profile.sh"_s, "export TOKEN=x\n");
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A profile removed while work for it waited in line: its copy, launcher and menu entry were made after the removal.
// The next start removes them by the identity they record, and nothing that merely looks like them.
TEST(OrphanedItemsTest, OnlyTheItemsOfProfilesNoLongerListedAreRemoved) {
    const Profile kept = profileNamed(u"Work"_s, u"3F2A9C1B-1111-4222-8333-444444444444"_s);
    const Profile removed = profileNamed(u"Gone"_s, u"7C0FFEE0-1111-4222-8333-444444444444"_s);
    const QString copies = paths::runtimesURL();
    for (const Profile& profile : {kept, removed}) {
        makeCopy(RuntimeManager::copyFolder(profile), RuntimeManager::copyBundleIdentifier(profile));
        createLauncher(profile);
    }
    // Look-alikes: a folder of another name, a copy folder of a short id whose app is not a copy of it, one with no
    // app, a launcher that names no profile, and menu entries that are not launchers'.
    makeCopy(copies + u"/notes"_s, RuntimeManager::copyBundleIdentifier(removed));
    makeCopy(copies + u"/0badf00d"_s, u"com.example.other"_s);
    testsupport::makeFolder(copies + u"/1234abcd/Claude.app"_s);
    files::createFolders(paths::launchersURL() + u"/Other.app/Contents"_s);
    plist::writeFile(paths::launchersURL() + u"/Other.app/Contents/Info.plist"_s,
                     QVariantMap{{u"CFBundleIdentifier"_s, u"com.example.other"_s}}, plist::Format::Xml);
    testsupport::writeFile(menu::applicationsFolder() + u"/quorvel-launcher-notes.desktop"_s, "[Desktop Entry]\n");
    testsupport::writeFile(menu::applicationsFolder() + u"/other.desktop"_s, "[Desktop Entry]\n");
    // What an icon job of a removed profile left of its copy folder: no copy, only its badge. A listed profile's folder
    // like it stays: its copy is to come.
    const Profile leftBehind = profileNamed(u"Left"_s, u"5EAF00D5-1111-4222-8333-444444444444"_s);
    const Profile fresh = profileNamed(u"Fresh"_s, u"0DDBA115-1111-4222-8333-444444444444"_s);
    for (const Profile& profile : {leftBehind, fresh})
        testsupport::writeFile(RuntimeManager::copyFolder(profile) + u"/badge.icns"_s, "icns");
    const QString keptLauncher = findLauncher(kept).value();
    ASSERT_TRUE(findLauncher(removed));
    ASSERT_TRUE(menu::readEntry(launcherEntryId(removed)));

    removeItemsOfNoProfile({kept, fresh});

    EXPECT_EQ(entriesOf(copies), (QStringList{u"0badf00d"_s, paths::shortId(fresh.id), u"1234abcd"_s,
                                              paths::shortId(kept.id), u"notes"_s}));
    EXPECT_TRUE(files::exists(RuntimeManager::copyFolder(fresh) + u"/badge.icns"_s));
    EXPECT_TRUE(files::exists(RuntimeManager::copyFolder(kept) + u"/profile.sh"_s));
    EXPECT_EQ(entriesOf(paths::launchersURL()), (QStringList{u"Claude Work.app"_s, u"Other.app"_s}));
    EXPECT_EQ(findLauncher(kept), keptLauncher);
    EXPECT_EQ(
        entriesOf(menu::applicationsFolder()),
        (QStringList{u"other.desktop"_s, launcherEntryId(kept) + u".desktop"_s, u"quorvel-launcher-notes.desktop"_s}));
    EXPECT_FALSE(menu::readEntry(launcherEntryId(removed)));
}

} // namespace
