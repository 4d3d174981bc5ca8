/*
 * Checks the model behind the sheet that edits a profile: load() fills a draft from the store, the
 * draft's setters change only the draft, and save() writes it back in one store change. After that
 * save the model calls the wrappers and edits callbacks, which the fixture logs in calls. The
 * cases also cover a profile that is running, one changed elsewhere while the sheet is open, and
 * one that is not in the store.
 */
#include "windows/main/sheets/edit_profile_model.h"

#include "window_fixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

class EditProfileModelTest : public testsupport::WindowFixture {
protected:
    // The store and runner are the fixture's own, so a test can change both behind the model's
    // back. Of the fixture's services only the two callbacks are passed on.
    std::unique_ptr<EditProfileModel> makeModel(const QUuid& id) {
        const RootViewServices all = services();
        return std::make_unique<EditProfileModel>(
            EditProfileModel::Services{store, runner, all.syncShellWrappers, all.applyEdits}, id);
    }
};

TEST_F(EditProfileModelTest, SaveWritesTheDraftOnceWithTheWrappersAndTheAppCopy) {
    Profile work = addProfile(u"Work"_s, ProfileColor::orange, u"star.fill"_s);
    work.dockIcon = DockIconStyle::badge;
    // The stamp and the notes are not edited here. They get values of their own so that a save
    // which rebuilt the profile from the draft alone would be caught losing them.
    work.customIconStamp = 1234.5;
    work.notes = u"kept"_s;
    store.update(work);
    addProfile(u"Home"_s);
    // Counted after the setup, so that only what save() adds is compared below.
    const int savesBefore = recorder.localChanges;

    auto model = makeModel(work.id);
    model->load();
    EXPECT_EQ(model->draft().name(), u"Work"_s);
    EXPECT_EQ(model->draft().color(), ProfileColor::orange);
    EXPECT_EQ(model->draft().symbol(), u"star.fill"_s);
    EXPECT_EQ(model->draft().dockIcon(), DockIconStyle::badge);

    model->draft().setName(u"  Client work\t"_s);
    model->draft().setColor(ProfileColor::teal);
    model->draft().setSymbol(u"bolt.fill"_s);
    model->draft().setDockIcon(DockIconStyle::claude);
    EXPECT_EQ(store.profile(work.id)->name, u"Work"_s) << "nothing is written before Save";
    model->save();

    const Profile saved = *store.profile(work.id);
    EXPECT_EQ(saved.name, u"Client work"_s);
    EXPECT_EQ(saved.color, ProfileColor::teal);
    EXPECT_EQ(saved.symbol, u"bolt.fill"_s);
    EXPECT_EQ(saved.dockIcon, DockIconStyle::claude);
    EXPECT_EQ(saved.customIconStamp, 1234.5);
    EXPECT_EQ(saved.notes, u"kept"_s);
    EXPECT_EQ(recorder.localChanges, savesBefore + 1);
    // The order matters: the wrappers come first and already see the new, trimmed name, so the
    // store has been written by then.
    EXPECT_EQ(calls, (QStringList{u"wrappers Client work,Home"_s, u"edits Client work closed"_s}));
}

TEST_F(EditProfileModelTest, TheRunningFlagIsTakenAtSave) {
    const Profile work = addProfile(u"Work"_s);
    auto model = makeModel(work.id);
    model->load();
    EXPECT_FALSE(model->showsRunningNote());
    // The profile starts running only after load(). A flag remembered from load() would log
    // "closed" below.
    runner.setRunning({work.id});
    EXPECT_TRUE(model->showsRunningNote());
    model->save();
    EXPECT_EQ(calls.constLast(), u"edits Work running"_s);
}

TEST_F(EditProfileModelTest, TheDraftIsFilledOnceAndAMissingProfileIsLeftAlone) {
    Profile work = addProfile(u"Work"_s);
    auto model = makeModel(work.id);
    model->load();
    // Changes elsewhere after the draft was filled do not reach it, and Save writes the draft over them.
    work.name = u"Renamed on its page"_s;
    store.update(work);
    // A second load() on the same model must not refill the draft, or edits in progress would be
    // lost.
    model->load();
    EXPECT_EQ(model->draft().name(), u"Work"_s);
    model->save();
    EXPECT_EQ(store.profile(work.id)->name, u"Work"_s);

    // A sheet opened a second time shows the current values.
    work = *store.profile(work.id);
    work.color = ProfileColor::red;
    store.update(work);
    auto again = makeModel(work.id);
    again->load();
    EXPECT_EQ(again->draft().color(), ProfileColor::red);

    const QUuid gone = QUuid::createUuid();
    auto orphan = makeModel(gone);
    orphan->load();
    EXPECT_FALSE(orphan->isLoaded());
    EXPECT_EQ(orphan->draft().name(), QString());
    EXPECT_EQ(orphan->draft().color(), ProfileColor::blue);
    // The missing profile leaves the draft's name empty, and that blocks Save. Typing a name is
    // enough to allow it, even though nothing was loaded.
    EXPECT_FALSE(orphan->canSave());
    runner.setRunning({gone});
    EXPECT_FALSE(orphan->showsRunningNote());
    orphan->draft().setName(u"Typed"_s);
    EXPECT_TRUE(orphan->canSave());
    // The earlier save logged its calls here. They are cleared so that the check at the end speaks
    // only of the orphan.
    calls.clear();
    const QList<Profile> before = store.profiles();
    // Save is allowed but finds no profile to write to: it neither adds one nor runs the
    // callbacks.
    orphan->save();
    EXPECT_EQ(store.profiles(), before);
    EXPECT_TRUE(calls.isEmpty());
}

} // namespace
} // namespace quorvel
