/*
 * Checks the model behind the sheet that makes a new profile. create() trims the draft's name,
 * picks unused folders from its slug, makes them, copies what was asked for from a source profile,
 * saves the profile to the store, and hands it to a callback. The tests look at the result from
 * several sides: the store, the folders on disk, the number of saves in recorder, the wrappers log
 * in calls, and the created list. A failed create must leave the store and the logs as they were.
 */
#include "windows/main/sheets/new_profile_model.h"

#include "platform/file_ops.h"
#include "profiles/app_paths.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using testsupport::writeFile;

class NewProfileModelTest : public testsupport::WindowFixture {
protected:
    // Each call gives a model with a fresh draft, as a newly opened sheet would, over the same
    // store and profiles folder.
    std::unique_ptr<NewProfileModel> makeModel() {
        return std::make_unique<NewProfileModel>(NewProfileModel::Services{store, data, services().syncShellWrappers},
                                                 [this](const Profile& profile) { created.append(profile); });
    }
    // Filled by the model's callback, in the order the profiles were made, so constLast() is the
    // newest.
    QList<Profile> created;
};

TEST_F(NewProfileModelTest, NamesAreTrimmedAndFoldersAreNamedFreshByTheSlug) {
    auto model = makeModel();
    // Spaces and a tab trim to nothing, which counts as no name: create() refuses and the store
    // stays empty.
    model->draft().setName(u" \t "_s);
    EXPECT_FALSE(model->canCreate());
    EXPECT_FALSE(model->create());
    EXPECT_TRUE(store.profiles().isEmpty());

    model->draft().setName(u"  Work\t"_s);
    ASSERT_TRUE(model->create());
    ASSERT_EQ(created.size(), 1);
    const Profile first = created.constFirst();
    EXPECT_EQ(first.name, u"Work"_s);
    // The slug of "Work" is "work", and both folders go below it in the profiles folder.
    EXPECT_EQ(first.desktopDir, profilesRoot + u"/work/desktop"_s);
    EXPECT_EQ(first.codeDir, profilesRoot + u"/work/code"_s);
    EXPECT_TRUE(files::isFolder(first.desktopDir));
    EXPECT_TRUE(files::isFolder(first.codeDir));
    EXPECT_EQ(first.color, ProfileColor::blue);
    EXPECT_EQ(first.symbol, QString());
    EXPECT_EQ(first.dockIcon, DockIconStyle::claude);
    EXPECT_FALSE(first.openAtStart);
    EXPECT_EQ(first.importedFrom, std::nullopt);
    // The time comes from the fixture's clock, so it can be compared exactly.
    EXPECT_EQ(first.createdAt, referenceSeconds(clock.now()));
    // The callback gets the very profile that the store holds, with nothing changed in between.
    EXPECT_EQ(store.profiles(), QList<Profile>{first});
    EXPECT_EQ(recorder.localChanges, 1) << "appended and saved once";
    EXPECT_EQ(calls, QStringList{u"wrappers Work"_s});

    auto second = makeModel();
    second->draft().setName(u"Work"_s);
    ASSERT_TRUE(second->create());
    // Two profiles may share a name but not folders. "work" is taken, so the second gets "work-2".
    EXPECT_EQ(created.constLast().desktopDir, profilesRoot + u"/work-2/desktop"_s);
    // A line break is not trimmed.
    auto third = makeModel();
    third->draft().setName(u"Two\nLines "_s);
    ASSERT_TRUE(third->create());
    EXPECT_EQ(created.constLast().name, u"Two\nLines"_s);
}

TEST_F(NewProfileModelTest, TheBadgeStyleIsSavedWithASecondSaveAndHiddenLooksAreKept) {
    auto model = makeModel();
    model->draft().setName(u"Client"_s);
    model->draft().setDockIcon(DockIconStyle::badge);
    model->draft().setColor(ProfileColor::pink);
    model->draft().setSymbol(u"star.fill"_s);
    ASSERT_TRUE(model->create());
    EXPECT_EQ(created.constFirst().dockIcon, DockIconStyle::badge);
    EXPECT_EQ(store.profiles().constFirst().dockIcon, DockIconStyle::badge);
    // The first save appends the profile and the second sets its badge style. With the default
    // style there is just one save.
    EXPECT_EQ(recorder.localChanges, 2);

    auto back = makeModel();
    back->draft().setName(u"Back"_s);
    back->draft().setDockIcon(DockIconStyle::badge);
    back->draft().setColor(ProfileColor::green);
    back->draft().setSymbol(u"bolt.fill"_s);
    // Going back to the claude style must not reset the colour and symbol chosen under badge, so
    // that they are still there if the badge is turned on later.
    back->draft().setDockIcon(DockIconStyle::claude);
    ASSERT_TRUE(back->create());
    const Profile made = created.constLast();
    EXPECT_EQ(made.dockIcon, DockIconStyle::claude);
    EXPECT_EQ(made.color, ProfileColor::green);
    EXPECT_EQ(made.symbol, u"bolt.fill"_s);
    // Two saves from the first profile and one from this one, as it ends with the default style.
    EXPECT_EQ(recorder.localChanges, 3);
}

// A profile whose folders are gone from disk still owns their names: the new profile gets the next free ones.
TEST_F(NewProfileModelTest, ANameWhoseFoldersAProfileNamesGetsTheNextFreeFolders) {
    // Only the desktop folder claims "work"; the code folder points elsewhere. One claimed path is
    // enough to rule out the whole name.
    Profile squatter = addProfile(u"Squatter"_s);
    squatter.desktopDir = profilesRoot + u"/work/desktop"_s;
    squatter.codeDir = profilesRoot + u"/elsewhere/code"_s;
    store.update(squatter);
    auto model = makeModel();
    model->draft().setName(u"Work"_s);
    ASSERT_TRUE(model->create());
    EXPECT_EQ(store.profiles().constLast().desktopDir, profilesRoot + u"/work-2/desktop"_s);
    // Nothing named "work" is on disk, so a check of the disk alone would have taken it and given
    // two profiles one desktop folder.
    EXPECT_FALSE(files::exists(profilesRoot + u"/work"_s));
}

TEST_F(NewProfileModelTest, AFolderThatCannotBeMadeAddsNothingAndTheMessageStays) {
    // The profiles folder is a file, so no folder can be made inside it.
    writeFile(profilesRoot);
    auto model = makeModel();
    model->draft().setName(u"Work"_s);
    // The failure comes before the store, the callback and the wrappers are touched, as the checks
    // below confirm.
    EXPECT_FALSE(model->create());
    ASSERT_TRUE(model->error().has_value());
    // Named from the home folder.
    EXPECT_TRUE(model->error()->startsWith(paths::homeRelative(profilesRoot) + u"/work/desktop: "_s))
        << model->error()->toStdString();
    EXPECT_TRUE(model->error()->startsWith(u"~/"_s));
    EXPECT_TRUE(store.profiles().isEmpty());
    EXPECT_EQ(recorder.localChanges, 0);
    EXPECT_TRUE(created.isEmpty());
    EXPECT_TRUE(calls.isEmpty());

    // Editing leaves the message on screen.
    model->draft().setName(u"Solo"_s);
    EXPECT_TRUE(model->error().has_value());

    // With the file out of the way, the same model can try again and makes the profiles folder
    // itself. It uses the name as edited since the failure, "Solo".
    files::removeItem(profilesRoot);
    EXPECT_TRUE(model->create());
    EXPECT_EQ(store.profiles().constLast().name, u"Solo"_s);
}

TEST_F(NewProfileModelTest, StartingFromAnotherProfileCopiesWhatWasAskedFor) {
    // One marker file for each kind of content: settings for the setup, a plugin list in the code
    // folder, and an extension list in the desktop folder.
    const Profile source = addProfile(u"Source"_s);
    writeFile(source.codeDir + u"/settings.json"_s, "{}");
    writeFile(source.codeDir + u"/plugins/installed_plugins.json"_s, "{}");
    writeFile(source.desktopDir + u"/extensions-installations.json"_s, "{}");

    struct Case {
        const char* name;
        bool fromSource, plugins, extensions;
        bool settingsCopied, pluginsCopied, extensionsCopied;
    };
    // In "Blank" both switches are on but no source is chosen, so they have no effect. With a
    // source the settings are copied whatever the switches say, and each switch adds its own part.
    const Case cases[] = {
        {"Blank", false, true, true, false, false, false},
        {"Setup only", true, false, false, true, false, false},
        {"With plugins", true, true, false, true, true, false},
        {"Everything", true, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        auto model = makeModel();
        // The names differ from case to case, so each profile gets new folders and no file can be
        // left over from an earlier case.
        model->draft().setName(QString::fromUtf8(c.name));
        if (c.fromSource)
            model->setCopyFrom(source.id);
        model->setCopyPlugins(c.plugins);
        model->setCopyExtensions(c.extensions);
        ASSERT_TRUE(model->create()) << c.name;
        const Profile made = created.constLast();
        EXPECT_EQ(files::exists(made.codeDir + u"/settings.json"_s), c.settingsCopied) << c.name;
        EXPECT_EQ(files::exists(made.codeDir + u"/plugins/installed_plugins.json"_s), c.pluginsCopied) << c.name;
        EXPECT_EQ(files::exists(made.desktopDir + u"/extensions-installations.json"_s), c.extensionsCopied) << c.name;
    }

    // A source removed while the sheet is open copies nothing and the create goes on.
    auto model = makeModel();
    model->setCopyFrom(source.id);
    store.remove(source.id);
    model->draft().setName(u"Orphan"_s);
    ASSERT_TRUE(model->create());
    EXPECT_FALSE(files::exists(created.constLast().codeDir + u"/settings.json"_s));
}

TEST_F(NewProfileModelTest, StartFromListsBlankThenEveryProfile) {
    auto model = makeModel();
    ASSERT_EQ(model->sources().size(), 1);
    EXPECT_EQ(model->sources().constFirst().title, u"Blank — nothing copied"_s);
    EXPECT_EQ(model->sources().constFirst().id, std::nullopt);
    const Profile work = addProfile(u"Work"_s);
    addProfile(u"Home"_s);
    // The list is read from the store at each call: the model was made before these two profiles
    // were added and still lists them, in the store's order.
    const auto sources = model->sources();
    ASSERT_EQ(sources.size(), 3);
    EXPECT_EQ(sources.at(1).title, u"Copy setup from “Work”"_s);
    EXPECT_EQ(sources.at(1).id, work.id);
    EXPECT_EQ(sources.at(2).title, u"Copy setup from “Home”"_s);
}

} // namespace
} // namespace quorvel
