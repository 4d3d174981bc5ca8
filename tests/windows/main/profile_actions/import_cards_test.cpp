/*
 * Checks what the import widgets show as the state behind them changes. The progress card follows
 * a CopyProgress that the tests move by hand, with no copy running. The suggestion card and the
 * menus sit on the fixture's ImportController, so a click or a triggered action goes through it to
 * the store, and the widgets are then read again. Some tests also grab or measure the drawn card,
 * to hold its width and the contrast of its text.
 */
#include "profiles/data/copy_progress.h"
#include "windows/main/import/copy_progress_card.h"
#include "windows/main/import/import_controller.h"
#include "windows/main/import/import_menus.h"
#include "windows/main/import/suggestion_card.h"

#include "hang_deadline.h"
#include "import_fixture.h"
#include "review.h"

#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;

namespace {

TEST(CopyProgressCardTest, ShowsTheRunningCopyAndHowFarItHasGot) {
    CopyProgress progress;
    CopyProgressCard card(progress);
    auto* title = card.findChild<QLabel*>(u"copyTitle"_s);
    auto* bar = card.findChild<QProgressBar*>(u"copyBar"_s);
    auto* caption = card.findChild<QLabel*>(u"copyCaption"_s);
    ASSERT_TRUE(title && bar && caption);
    EXPECT_TRUE(card.isHidden());

    progress.start(u"Copying “Default”"_s);
    EXPECT_FALSE(card.isHidden());
    EXPECT_EQ(title->text(), u"Copying “Default”…"_s);
    EXPECT_EQ(caption->text(), u"Measuring…"_s);
    // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator instead of a
    // share, which fits the time before setTotal has given a size.
    EXPECT_EQ(bar->maximum(), 0);
    testsupport::grabForReview(card, u"copy-progress-measuring.png"_s);

    struct Case {
        qint64 done;
        qint64 total;
        QString caption;
        int bar;
    };
    // The bar counts in thousandths while the caption shows whole percents, rounded down: 999 of
    // 1000 bytes is 99.9%, so the bar stands at 999 and the caption says 99%. Sizes are in decimal
    // units, so 1000 bytes read as 1 KB.
    const Case cases[] = {
        {250'000'000, 1'000'000'000, u"250 MB of 1 GB · 25%"_s, 250},
        {999, 1000, u"999 bytes of 1 KB · 99%"_s, 999},
        {1'200'000, 1'200'000, u"1.2 MB of 1.2 MB · 100%"_s, 1000},
    };
    for (const Case& c : cases) {
        progress.setTotal(c.total);
        progress.setDone(c.done);
        EXPECT_EQ(caption->text(), c.caption);
        EXPECT_EQ(bar->maximum(), 1000);
        EXPECT_EQ(bar->value(), c.bar);
    }
    // The total goes first: 250'000'000 done against the 1'200'000 left by the last case would for
    // a moment be more than the whole.
    progress.setTotal(1'000'000'000);
    progress.setDone(250'000'000);
    const QImage quarter = testsupport::grabForReview(card, u"copy-progress-quarter.png"_s);
    // The card is 320 wide and its shadow adds 6 on each side, so the image is 332 wide.
    EXPECT_EQ(quarter.width(), 320 + 12);

    progress.finish();
    EXPECT_TRUE(card.isHidden());
}

// A profile's name may be long and hold no space: the title ends in "…" at the card's edge, the card keeps its width,
// and the tooltip holds the title whole.
TEST(CopyProgressCardTest, ALongNameEndsInAnEllipsisWithinTheCard) {
    CopyProgress progress;
    CopyProgressCard card(progress);
    const QString title = u"Duplicating “Engineering-Platform-Infrastructure-Team-Work”"_s;
    progress.start(title);
    const QImage image = testsupport::grabForReview(card, u"copy-progress-long-name.png"_s);
    // The same width as with a short title: the long name must not stretch the card.
    EXPECT_EQ(image.width(), 320 + 12);
    auto* label = card.findChild<QLabel*>(u"copyTitle"_s);
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->text().startsWith(u"Duplicating “Engineering"_s)) << label->text().toStdString();
    // The text must differ from the whole title with its “…”, which shows that the name itself was
    // cut.
    EXPECT_NE(label->text().toStdString(), (title + u"…"_s).toStdString());
    // Measured in the label's own font, so the shortened text has to fit the label, not merely be
    // clipped at its edge.
    EXPECT_LE(QFontMetricsF(label->font()).horizontalAdvance(label->text()), label->contentsRect().width());
    // Inside the card's 12 points of padding, the card drawn 6 points in from the shadow's edge.
    EXPECT_LE(label->geometry().x() + label->width(), 6 + 320 - 12);
    EXPECT_EQ(label->toolTip().toStdString(), (title + u"…"_s).toStdString());
    progress.finish();
}

using SuggestionCardTest = testsupport::ImportFixture;

// The two candidates share a Code folder and differ in their Desktop folder, and only the first
// has an account email. That gives one row of each kind.
TEST_F(SuggestionCardTest, OffersEachVisibleCandidateAndLeavesWithTheLast) {
    makeCandidate(u"Default"_s, appSupport + u"/Claude"_s, home() + u"/.claude"_s);
    makeCandidate(u"Work"_s, appSupport + u"/Claude-Work"_s, home() + u"/.claude"_s);
    emails.emails.insert(appSupport + u"/Claude"_s, u"ann@example.com"_s);
    ImportController& controller = make();
    SuggestionCard card(controller);
    card.resize(560, card.sizeHint().height());
    testsupport::grabForReview(card, u"suggestion-card.png"_s);
    for (QPushButton* copy : card.findChildren<QPushButton*>(u"copyCandidate"_s))
        EXPECT_GE(testsupport::textContrast(*copy), 4.5);
    // Every text, the secondary ones too, reads on the green-washed panel where it is drawn.
    card.show();
    // This includes labels the card made for itself, and empty ones are skipped because they have
    // no drawn text to measure.
    for (QLabel* label : card.findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        const qreal measured = testsupport::drawnTextContrast(card, *label);
        // Keeps the measured contrast in the test report under the label's text, so the figure can
        // be read even when the check passes.
        RecordProperty(label->text().toStdString(), QString::number(measured, 'f', 2).toStdString());
        EXPECT_GE(measured, 4.5) << label->text().toStdString();
    }

    QStringList texts;
    for (const QLabel* label : card.findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts.append(label->text());
    // A row with an email shows it together with “Claude “Default””. A row without one shows just
    // its name, so there must be no “Claude “Work”” line.
    EXPECT_TRUE(texts.contains(u"Found existing Claude data"_s));
    EXPECT_TRUE(texts.contains(u"ann@example.com"_s));
    EXPECT_TRUE(texts.contains(u"Claude “Default”"_s));
    EXPECT_TRUE(texts.contains(u"Work"_s));
    EXPECT_FALSE(texts.contains(u"Claude “Work”"_s));
    const QList<QPushButton*> inPlace = card.findChildren<QPushButton*>(u"useInPlace"_s);
    ASSERT_EQ(inPlace.size(), 2);
    ASSERT_EQ(card.findChildren<QPushButton*>(u"copyCandidate"_s).size(), 2);

    // "Use in place" on the second row adopts Work; its row goes, the first stays.
    inPlace[1]->click();
    ASSERT_EQ(store.profiles().size(), 1);
    EXPECT_EQ(store.profiles()[0].name, u"Work"_s);
    // A row removed with deleteLater is still found by findChildren until its deferred delete is
    // handled. Sending those events here makes the count below see the row gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(card.findChildren<QPushButton*>(u"useInPlace"_s).size(), 1);
    EXPECT_FALSE(card.isHidden());

    // The close button asks; "Remind Me Later" puts the card away.
    prompter.answers = {0};
    card.findChild<QToolButton*>(u"closeSuggestions"_s)->click();
    ASSERT_EQ(prompter.asked.size(), 1);
    // Putting the card away does not adopt or drop the remaining suggestion: its row is still
    // there, and the card hides as a whole, perhaps later than the click, hence the wait.
    EXPECT_EQ(card.findChildren<QPushButton*>(u"useInPlace"_s).size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.isHidden(); }, quorvel::testsupport::hangDeadlineMs));
}

TEST_F(SuggestionCardTest, ThePlusMenuOffersBothImportsAndBringsHiddenSuggestionsBack) {
    makeCandidate(u"Default"_s, appSupport + u"/Claude"_s, home() + u"/.claude"_s);
    ImportController& controller = make();
    QMenu plus;
    addImportMenus(plus, controller);
    addShowHiddenSuggestions(plus, controller);
    auto* copyMenu = plus.findChild<QMenu*>(u"copyImportMenu"_s);
    auto* inPlaceMenu = plus.findChild<QMenu*>(u"inPlaceImportMenu"_s);
    ASSERT_TRUE(copyMenu && inPlaceMenu);
    EXPECT_EQ(copyMenu->title(), u"Import Existing Claude Data (Copy)"_s);
    EXPECT_EQ(inPlaceMenu->title(), u"Use Existing Claude Data In Place"_s);
    // Nothing has been dismissed yet, so the menu gets no entry for bringing suggestions back.
    EXPECT_EQ(plus.findChild<QAction*>(u"showHiddenSuggestions"_s), nullptr);

    QStringList titles;
    // A separator is written as “-”, so one list comparison checks both the entries and where the
    // line falls.
    for (const QAction* action : inPlaceMenu->actions())
        titles.append(action->isSeparator() ? u"-"_s : action->text());
    EXPECT_EQ(titles, (QStringList{u"Default"_s, u"-"_s, u"Choose Folder…"_s}));

    inPlaceMenu->actions().first()->trigger();
    ASSERT_EQ(store.profiles().size(), 1);
    // Emitting aboutToShow by hand makes the menu renew its entries without being opened. With
    // Default adopted, the three entries become two.
    emit inPlaceMenu->aboutToShow();
    EXPECT_EQ(inPlaceMenu->actions().size(), 2);
    // The copy menu still offers the adopted folder, since another copy can be made of it, and
    // names the profile that uses it.
    emit copyMenu->aboutToShow();
    EXPECT_EQ(copyMenu->actions().first()->text(), u"Default — already used by “Default”"_s);

    store.setDismissedImports({appSupport + u"/Claude"_s});
    // A fresh menu is filled because the first one was built when nothing was dismissed.
    QMenu again;
    addShowHiddenSuggestions(again, controller);
    QAction* show = again.findChild<QAction*>(u"showHiddenSuggestions"_s);
    ASSERT_NE(show, nullptr);
    show->trigger();
    EXPECT_TRUE(store.dismissedImports().isEmpty());
}

} // namespace
