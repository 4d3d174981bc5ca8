/*
 * Drives the removal dialogs and the section for deleting a copied profile's source as a user
 * would, by clicks and key presses on real widgets. Widgets are found by object name, and their
 * state is compared with the store, the engine's notices and the disk. The remove confirmation
 * runs through the real dialog prompter, while the section's first question is answered by a fake
 * one with button indexes set beforehand. What follows that question happens in a real sheet and a
 * background deletion, so those steps wait on the event loop.
 */
#include "removal_fixture.h"

#include "hang_deadline.h"
#include "review.h"
#include "test_home.h"

#include "platform/file_ops.h"
#include "ui/dialogs/dialog_prompter.h"
#include "windows/main/removal/delete_source_section.h"
#include "windows/main/removal/delete_source_sheet.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::testsupport;
using namespace Qt::StringLiterals;

class RemovalViewsTest : public CopiedProfileTest {
protected:
    // Finds the widget at any depth below the parent by object name; the name is printed when
    // there is none, as several lookups share this line.
    template <typename T> T* child(QWidget& parent, const QString& name) {
        T* found = parent.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    FakePrompter prompter;
};

TEST_F(RemovalViewsTest, TheRemoveConfirmationShowsItsChoicesAndCancelRemovesNothing) {
    DialogPrompter dialogs;
    QStringList shown;
    // The confirmation blocks inside `confirmAndRemove`, so the code that presses its button has
    // to be queued first. It runs once the dialog's own event loop turns.
    QTimer::singleShot(0, [&] {
        QMessageBox* box = nullptr;
        (void)QTest::qWaitFor([&box] {
            // The cast gives null while no message box is active, which keeps the wait going.
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box && box->isVisible();
        });
        if (!box) {
            ADD_FAILURE() << "no confirmation was shown";
            return;
        }
        // The buttons are numbered from 0 without gaps, so the first missing number ends the loop.
        // Reading them by number gives their order in the request, however the platform arranges
        // them.
        for (int index = 0; auto* button = box->findChild<QPushButton*>(u"alertButton%1"_s.arg(index)); ++index)
            shown.append(button->text());
        grabForReview(*box, u"remove-confirmation.png"_s);
        // Number 2 is Cancel, the third text expected below. The click also closes the box, which
        // lets `confirmAndRemove` return.
        box->findChild<QPushButton*>(u"alertButton2"_s)->click();
    });
    removal.confirmAndRemove(copy.id, dialogs);

    EXPECT_EQ(shown, (QStringList{u"Remove and Move Its Data to the Trash"_s,
                                  u"Remove from List Only (keep the data on disk)"_s, u"Cancel"_s}));
    EXPECT_TRUE(stored(copy));
    EXPECT_TRUE(files::exists(copy.desktopDir));
}

TEST_F(RemovalViewsTest, TheSectionFollowsTheProfileAndShowsItsRefusalInRed) {
    // As wide as a page's form.
    QWidget form;
    form.setFixedWidth(520);
    auto* layout = new QVBoxLayout(&form);
    auto* section = new DeleteSourceSection(copy.id, store, progress, engine, prompter, &form);
    layout->addWidget(section);
    // The form is never shown, so `isVisible()` would be false throughout; `isHidden()` tells
    // whether the section itself was hidden.
    EXPECT_FALSE(section->isHidden());
    EXPECT_EQ(child<QLabel>(*section, u"deleteSourceHeader"_s)->text(), u"Danger zone"_s);
    EXPECT_EQ(child<QLabel>(*section, u"deleteSourceFooter"_s)->text(), SourceDeletion::footer(copy));
    auto* button = child<QPushButton>(*section, u"deleteSourceButton"_s);
    auto* error = child<QLabel>(*section, u"deleteSourceError"_s);
    EXPECT_EQ(button->text(), u"Delete Original Source…"_s);
    EXPECT_TRUE(error->isHidden());

    // Without a source, or with one that is gone, the section shows nothing.
    Profile plain = copy;
    // Changed on a separate value, so that `copy` can bring the source back further down.
    plain.importedFrom.reset();
    store.update(plain);
    EXPECT_TRUE(section->isHidden());
    plain.importedFrom = home() + u"/gone"_s;
    store.update(plain);
    EXPECT_TRUE(section->isHidden());
    // The section must come back by itself when the store changes, not only disappear.
    store.update(copy);
    EXPECT_FALSE(section->isHidden());

    engine.foldersInUse = {source};
    button->click();
    // The refusal comes before the question, so the user isn't asked about something that can't be
    // done.
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_FALSE(error->isHidden());
    EXPECT_EQ(error->text(), u"Quit the Claude that uses this folder first."_s);
    EXPECT_EQ(section->sheet(), nullptr);
    grabForReview(form, u"delete-source-section.png"_s);

    // Pressing again replaces the refusal with the new result; Cancel in the question goes no further.
    engine.foldersInUse.clear();
    // The answer is the index of a button: 0 is Continue and 1 is Cancel.
    prompter.answers = {1};
    button->click();
    EXPECT_TRUE(error->isHidden());
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].message, u"Delete the original Claude data?"_s);
    EXPECT_EQ(section->sheet(), nullptr);
}

TEST_F(RemovalViewsTest, TheFinalSheetDeletesOnlyOnTheExactWordAndAClick) {
    QWidget page;
    auto* section = new DeleteSourceSection(copy.id, store, progress, engine, prompter, &page);
    // Shown because the sheet's visibility is checked, and a child of a hidden window would not
    // count as visible.
    page.show();

    prompter.answers = {0};
    child<QPushButton>(*section, u"deleteSourceButton"_s)->click();
    DeleteSourceSheet* sheet = section->sheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible(); }, hangDeadlineMs));
    EXPECT_EQ(sheet->path(), source);
    EXPECT_EQ(child<QLabel>(*sheet, u"sheetPath"_s)->text(), u"~/Library/Application Support/Claude-Old"_s);
    auto* field = child<QLineEdit>(*sheet, u"confirmationField"_s);
    auto* remove = child<QPushButton>(*sheet, u"deleteButton"_s);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(field->placeholderText(), u"DELETE"_s);
    EXPECT_FALSE(remove->isEnabled());
    // Near misses by case, by a space at either end, and the empty text: the input is compared as
    // typed, without trimming.
    for (const QString& typed : {u"delete"_s, u"DELETE "_s, u" DELETE"_s, u""_s}) {
        field->setText(typed);
        EXPECT_FALSE(remove->isEnabled()) << typed.toStdString();
    }
    field->setText(u"DELETE"_s);
    EXPECT_TRUE(remove->isEnabled());
    grabForReview(*sheet, u"delete-source-sheet.png"_s);

    // Return in the field deletes nothing; Escape cancels.
    field->setFocus();
    // The button is enabled at this point, so Return would delete the folder if the sheet treated
    // it as the default button.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(files::exists(source));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(files::exists(source));

    // Opened again, the field starts empty; the click deletes.
    prompter.answers = {0};
    child<QPushButton>(*section, u"deleteSourceButton"_s)->click();
    ASSERT_TRUE(
        QTest::qWaitFor([section] { return section->sheet() && section->sheet()->isVisible(); }, hangDeadlineMs));
    // Taken from the section again, so the test doesn't depend on the first sheet being used
    // twice.
    sheet = section->sheet();
    EXPECT_TRUE(child<QLineEdit>(*sheet, u"confirmationField"_s)->text().isEmpty());
    child<QLineEdit>(*sheet, u"confirmationField"_s)->setText(u"DELETE"_s);
    child<QPushButton>(*sheet, u"deleteButton"_s)->click();
    // The folder goes in the background; meanwhile the section takes no second deletion.
    auto* button = child<QPushButton>(*section, u"deleteSourceButton"_s);
    // The event loop has not run since the click, so the end of the deletion can't have been
    // handled yet.
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([section] { return !section->deletion().busy(); }, hangDeadlineMs));
    EXPECT_TRUE(button->isEnabled());

    EXPECT_FALSE(files::exists(source));
    // The stored profile has lost its source, so the section has nothing left to offer.
    EXPECT_TRUE(section->isHidden());
    EXPECT_EQ(store.profile(copy.id)->importedFrom, std::nullopt);
    EXPECT_EQ(engine.notices, QStringList{u"Deleted the original source folder. “Copy” keeps its own copy."_s});
}

TEST_F(RemovalViewsTest, ASectionNotYetPlacedOpensNoWindowAndShowsOnceItIs) {
    // Made without a parent, so showing itself now would open it as a window of its own.
    auto* section = new DeleteSourceSection(copy.id, store, progress, engine, prompter);
    EXPECT_FALSE(section->isVisible());
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    // The layout makes the section a child of the page, and showing the page then shows it too,
    // unless it was hidden explicitly.
    layout->addWidget(section);
    page.show();
    EXPECT_TRUE(section->isVisible());
}
