#include "ui/dialogs/dialog_prompter.h"
#include "ui/style/elided_label.h"
#include "ui/style/plain_text.h"

#include "markup_check.h"
#include "test_home.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// Texts a user or another program may have written: markup at the start, after words and on a later line, an entity
// that is only text, and runs of blanks and line breaks, which must stay as they are.
const QStringList outsideTexts{
    u"<b>bold</b>"_s,
    u"<img src=\"/dev/zero\">"_s,
    u"Reviews <code>diff</code> & style"_s,
    u"first line\n<b>second</b>"_s,
    u"a &lt; b"_s,
    u"  two  blanks\n\nand\ta tab"_s,
    u"Work"_s,
};

TEST(PlainTextTest, LabelsAndTooltipsShowTheCharactersTheTextHolds) {
    for (const QString& text : outsideTexts) {
        SCOPED_TRACE(text.toStdString());
        std::unique_ptr<QLabel> label(plainLabel(text));
        EXPECT_EQ(testsupport::shownText(label->text(), label->textFormat()), text);
        // A tooltip's label guesses the format of whatever it is given.
        EXPECT_EQ(testsupport::shownText(plainToolTip(text), Qt::AutoText), text);
    }
    // A text Qt shows as it is anyway is left alone.
    EXPECT_EQ(plainToolTip(u"Work"_s), u"Work"_s);
}

TEST(PlainTextTest, AShortenedNameHasItsWholeTextAsAPlainTooltip) {
    const QString name = u"<b>bold</b> "_s + QString(80, u'x');
    QWidget window;
    auto* label = new ElidedLabel(&window);
    label->setFullText(name);
    label->resize(80, 20);
    window.show();
    ASSERT_NE(label->text(), name);
    EXPECT_EQ(testsupport::shownText(label->toolTip(), Qt::AutoText), name);
}

TEST(PlainTextTest, AlertsShowBothTheirTextsAsWritten) {
    const QString sample = testsupport::markupSample(testsupport::home());
    DialogPrompter prompter;
    QTimer::singleShot(0, [&sample] {
        QMessageBox* box = nullptr;
        (void)QTest::qWaitFor([&box] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box && box->isVisible();
        });
        if (!box) {
            ADD_FAILURE() << "no dialog was shown";
            return;
        }
        EXPECT_EQ(testsupport::expectShownAsText(*box, sample), 2);
        box->findChild<QPushButton*>(u"alertButton0"_s)->click();
    });
    prompter.ask(
        AlertRequest{.message = u"Remove “"_s + sample + u"”?"_s, .informativeText = sample, .buttons = {u"Remove"_s}});
}

} // namespace
} // namespace quorvel
