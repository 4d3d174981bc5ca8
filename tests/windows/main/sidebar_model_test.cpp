/*
 * Checks the sidebar's list model against a real profile store from the fixture. Tests add
 * profiles, build a model over the store, runner and account emails, then drive it as a view
 * would, through data, moveRows and drop data. Results are compared both in the model and in the
 * store, since a drag has to change both. Signal spies tell redraws in place from full resets,
 * which would cost the view its selection.
 */
#include "windows/main/sidebar_model.h"

#include "window_fixture.h"

#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

class SidebarModelTest : public testsupport::WindowFixture {
protected:
    QStringList names(const QList<Profile>& profiles) {
        QStringList shown;
        for (const Profile& profile : profiles)
            shown.append(profile.name);
        return shown;
    }
    // Reads through index and data, as a view does, so the result can be compared directly with
    // names(store.profiles()).
    QStringList rows(const SidebarModel& model) {
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown.append(model.data(model.index(row), Qt::DisplayRole).toString());
        return shown;
    }
};

TEST_F(SidebarModelTest, StatusLinesShowRunningStateAndTheAccount) {
    const Profile work = addProfile(u"Work"_s);
    const Profile home = addProfile(u"Home"_s);
    SidebarModel model(store, runner, emails);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_EQ(model.data(model.index(0), SidebarModel::StatusRole).toString(), u"Stopped"_s);

    runner.setRunning({work.id});
    emails.found(work.desktopDir, u"ann@example.com"_s);
    emails.found(home.desktopDir, u"home@example.com"_s);
    // One signal for each of the three calls above: a running change and two found accounts each
    // redraw on their own.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(model.data(model.index(0), SidebarModel::StatusRole).toString(), u"Running · ann@example.com"_s);
    EXPECT_EQ(model.data(model.index(1), SidebarModel::StatusRole).toString(), u"Stopped · home@example.com"_s);
    EXPECT_TRUE(model.data(model.index(0), SidebarModel::RunningRole).toBool());
    EXPECT_TRUE(model.badgeAt(0).running);
    EXPECT_FALSE(model.badgeAt(1).running);

    // With no account known the separator goes too, leaving a bare "Running". The line is asked
    // for directly, so this doesn't depend on a redraw.
    emails.emails.clear();
    EXPECT_EQ(model.statusLine(work), u"Running"_s);
}

TEST_F(SidebarModelTest, DraggingARowSavesTheNewOrderAtOnce) {
    for (const QString& name : {u"A"_s, u"B"_s, u"C"_s, u"D"_s})
        addProfile(name);
    SidebarModel model(store, runner, emails);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    struct Case {
        int from, to;
        QStringList order;
    };
    // The cases run on one model, each starting from the order the last one left. The target
    // counts positions before the row is taken out, as in Qt's moveRows: from A B C D, moving 1 to
    // 3 puts B in front of D, giving A C B D.
    const Case cases[] = {
        {0, 4, {u"B"_s, u"C"_s, u"D"_s, u"A"_s}}, // to the end
        {3, 0, {u"A"_s, u"B"_s, u"C"_s, u"D"_s}}, // to the top
        {1, 3, {u"A"_s, u"C"_s, u"B"_s, u"D"_s}}, // down past one row
        {2, 2, {u"A"_s, u"C"_s, u"B"_s, u"D"_s}}, // dropped where it was
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(model.moveRows({}, c.from, 1, {}, c.to)) << c.from << "->" << c.to;
        EXPECT_EQ(rows(model), c.order);
        EXPECT_EQ(names(store.profiles()), c.order);
        // What a restart would read.
        ProfileStore reread(store.filePath(), profilesRoot, clock, recorder.hooks);
        EXPECT_EQ(names(reread.profiles()), c.order);
    }
    EXPECT_EQ(resets.count(), 0) << "a drag keeps the rows and their selection";
    // Four rows have sources 0 to 3 and targets 0 to 4, so source 4 and target 5 are both just out
    // of range.
    EXPECT_FALSE(model.moveRows({}, 4, 1, {}, 0));
    EXPECT_FALSE(model.moveRows({}, 0, 1, {}, 5));
}

// What a drag carries between the list's rows also moves the row, whichever way the view hands the drop over.
TEST_F(SidebarModelTest, ADroppedRowMovesToTheDropPosition) {
    for (const QString& name : {u"A"_s, u"B"_s, u"C"_s})
        addProfile(name);
    SidebarModel model(store, runner, emails);
    // mimeData hands over a new object that the caller must delete.
    std::unique_ptr<QMimeData> dragged(model.mimeData({model.index(0)}));
    ASSERT_NE(dragged, nullptr);
    // Dropping A in front of row 2, which is C, gives B A C.
    EXPECT_TRUE(model.dropMimeData(dragged.get(), Qt::MoveAction, 2, 0, {}));
    EXPECT_EQ(names(store.profiles()), (QStringList{u"B"_s, u"A"_s, u"C"_s}));
    dragged.reset(model.mimeData({model.index(0)}));
    // Row and column -1 with no parent is how Qt reports a drop on the empty space below the rows;
    // B goes to the end.
    EXPECT_TRUE(model.dropMimeData(dragged.get(), Qt::MoveAction, -1, -1, {}));
    EXPECT_EQ(names(store.profiles()), (QStringList{u"A"_s, u"C"_s, u"B"_s}));
    EXPECT_FALSE(model.dropMimeData(dragged.get(), Qt::CopyAction, 0, 0, {}));
    QMimeData foreign;
    // Plain text that looks like a row number must not pass for a dragged row.
    foreign.setText(u"0"_s);
    EXPECT_FALSE(model.dropMimeData(&foreign, Qt::MoveAction, 0, 0, {}));
    EXPECT_EQ(names(store.profiles()), (QStringList{u"A"_s, u"C"_s, u"B"_s}));
}

// The store may have changed a profile since the list last drew: the drag moves it without undoing the change.
TEST_F(SidebarModelTest, ADragKeepsEditsMadeMeanwhile) {
    addProfile(u"A"_s);
    Profile b = addProfile(u"B"_s);
    SidebarModel model(store, runner, emails);
    // Cuts the model off from the store's signals, so its own rows still hold B without the notes
    // when the drag starts.
    QObject::disconnect(&store, nullptr, &model, nullptr);
    b.notes = u"edited on the page"_s;
    store.update(b);
    ASSERT_TRUE(model.moveRows({}, 1, 1, {}, 0));
    EXPECT_EQ(store.profiles().constFirst().notes, u"edited on the page"_s);
}

TEST_F(SidebarModelTest, FollowsTheStore) {
    const Profile a = addProfile(u"A"_s);
    SidebarModel model(store, runner, emails);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    addProfile(u"B"_s);
    EXPECT_EQ(rows(model), (QStringList{u"A"_s, u"B"_s}));
    EXPECT_EQ(resets.count(), 1);

    // The copy keeps its id, which is what ties the update to the existing row.
    Profile renamed = a;
    renamed.name = u"Renamed"_s;
    store.update(renamed);
    EXPECT_EQ(rows(model), (QStringList{u"Renamed"_s, u"B"_s}));
    EXPECT_EQ(resets.count(), 1) << "a rename redraws the rows in place";
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.rowOf(a.id), 0);
    store.remove(a.id);
    EXPECT_EQ(rows(model), QStringList{u"B"_s});
    EXPECT_EQ(model.rowOf(a.id), -1);
}

} // namespace
} // namespace quorvel
