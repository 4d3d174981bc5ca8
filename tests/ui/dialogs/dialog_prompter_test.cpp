/*
 * Answers alerts from inside their own event loop and checks what DialogPrompter shows and
 * returns. Since ask() blocks until its dialog ends, each test passes askAndAnswer() a callback
 * that inspects the box and then closes it by a click or a key. Buttons are found by object names
 * ending in their index, the same number ask() returns; -1 means closed with no button chosen.
 */
#include "review.h"

#include "ui/dialogs/dialog_prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;

namespace {

// Runs the answer on the dialog once it is shown, while ask() waits in its own loop.
int askAndAnswer(DialogPrompter& prompter, const AlertRequest& request, std::function<void(QMessageBox&)> answer) {
    // Queued before ask() is called, yet it cannot fire until an event loop runs, which is the one
    // inside ask().
    QTimer::singleShot(0, [answer] {
        QMessageBox* box = nullptr;
        (void)QTest::qWaitFor([&box] {
            // The cast gives null for no modal widget or one of another type, so polling goes on.
            // After a timeout box holds what the last poll saw.
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box && box->isVisible();
        });
        if (!box) {
            ADD_FAILURE() << "no dialog was shown";
            return;
        }
        answer(*box);
    });
    return prompter.ask(request);
}

QStringList buttonTexts(QMessageBox& box) {
    QStringList texts;
    // Stops at the first index without a button: with two buttons, 0 and 1 are found and 2 ends
    // the loop. Numbering must therefore have no gaps.
    for (int index = 0;; ++index) {
        auto* button = box.findChild<QPushButton*>(QStringLiteral("alertButton%1").arg(index));
        if (!button)
            return texts;
        texts.append(button->text());
    }
}

const AlertRequest removeRequest{
    .message = QStringLiteral("Remove “Work”?"),
    .informativeText = QStringLiteral("Its folders are moved to the Trash."),
    .buttons = {QStringLiteral("Remove"), QStringLiteral("Cancel")},
    .defaultButton = -1,
    .cancelButton = 1,
    .warning = true,
};

TEST(DialogPrompter, ShowsExactlyTheButtonsAndReturnsTheOnePressed) {
    DialogPrompter prompter;
    const int answer = askAndAnswer(prompter, removeRequest, [](QMessageBox& box) {
        EXPECT_EQ(buttonTexts(box), (QStringList{"Remove", "Cancel"}));
        EXPECT_EQ(box.text(), QStringLiteral("Remove “Work”?"));
        EXPECT_EQ(box.informativeText(), QStringLiteral("Its folders are moved to the Trash."));
        EXPECT_EQ(box.icon(), QMessageBox::Warning);
        EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
        testsupport::grabForReview(box, QStringLiteral("alert-remove.png"));
        box.findChild<QPushButton*>(QStringLiteral("alertButton0"))->click();
    });
    EXPECT_EQ(answer, 0);
}

TEST(DialogPrompter, ReturnPressesOnlyTheDefaultButton) {
    DialogPrompter prompter;
    // Without a default, Return does nothing, even with the destructive button focused; Escape cancels.
    const int cancelled = askAndAnswer(prompter, removeRequest, [](QMessageBox& box) {
        // QTest hands a key straight to the widget given, so Return goes once to the box and once
        // to the focused button, which in a QDialog could otherwise take it as a press. Had Remove
        // reacted, the answer would be 0, not 1.
        box.findChild<QPushButton*>(QStringLiteral("alertButton0"))->setFocus();
        QTest::keyClick(&box, Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &box, Qt::Key_Return);
        EXPECT_TRUE(box.isVisible());
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    EXPECT_EQ(cancelled, 1);

    AlertRequest openRequest{.message = QStringLiteral("macOS may ask for permission the first time"),
                             .informativeText = {},
                             .buttons = {QStringLiteral("Open Profile"), QStringLiteral("Cancel")},
                             .defaultButton = 0,
                             .cancelButton = 1};
    const int confirmed = askAndAnswer(prompter, openRequest, [](QMessageBox& box) {
        // Focus is on Cancel, index 1, so an answer of 0 shows that the default button decides and
        // not the focus.
        box.findChild<QPushButton*>(QStringLiteral("alertButton1"))->setFocus();
        QTest::keyClick(&box, Qt::Key_Return);
    });
    EXPECT_EQ(confirmed, 0);
}

TEST(DialogPrompter, EscapeWithoutCancelButtonClosesUnanswered) {
    DialogPrompter prompter;
    // QMessageBox by itself treats a sole button as its escape button, which would make the answer
    // 0; -1 shows that Escape did not count as agreeing.
    const AlertRequest single{.message = QStringLiteral("Done"),
                              .informativeText = {},
                              .buttons = {QStringLiteral("Delete Anyway")},
                              .defaultButton = -1};
    EXPECT_EQ(askAndAnswer(prompter, single, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }), -1);
}

TEST(DialogPrompter, IsModalToTheWindowGiven) {
    QWidget window;
    window.setObjectName(QStringLiteral("owner"));
    window.show();
    DialogPrompter prompter(&window);
    const int answer = askAndAnswer(prompter, removeRequest, [&window](QMessageBox& box) {
        EXPECT_EQ(box.windowModality(), Qt::WindowModal);
        EXPECT_EQ(box.parentWidget(), &window);
        box.findChild<QPushButton*>(QStringLiteral("alertButton1"))->click();
    });
    EXPECT_EQ(answer, 1);
}

} // namespace
