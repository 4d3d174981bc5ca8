#include "ui/style/elided_label.h"

#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// A label in a row beside a stretch, as forms hold them: the row's width decides how much of the text shows.
struct Row {
    Row(const QString& text, Qt::TextElideMode mode = Qt::ElideRight) : label(new ElidedLabel(&window, mode)) {
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(label);
        layout->addStretch(1);
        label->setFullText(text);
    }
    void setWidth(int width) {
        window.resize(width, 40);
        window.show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    QWidget window;
    ElidedLabel* label;
};

TEST(ElidedLabelTest, ShowsTheWholeTextWhenItFitsAndShortensWhatDoesNot) {
    struct Case {
        QString text;
        QString family;
        qreal pointSize;
    };
    // Texts whose widths are not whole pixels in fonts of fractional sizes: each gets exactly its own width.
    for (const Case& given : {Case{u"claude-work"_s, u"Monospace"_s, 10.5}, Case{u"Work"_s, u"Sans Serif"_s, 13.3},
                              Case{u"Ada’s research & notes"_s, u"Sans Serif"_s, 11.7}}) {
        SCOPED_TRACE(given.text.toStdString());
        Row row(given.text);
        QFont font(given.family);
        font.setPointSizeF(given.pointSize);
        row.label->setFont(font);

        row.setWidth(row.label->sizeHint().width());
        EXPECT_EQ(row.label->width(), row.label->sizeHint().width());
        EXPECT_EQ(row.label->text(), given.text);
        EXPECT_TRUE(row.label->toolTip().isEmpty());

        // One pixel short: "…" takes the place of what no longer fits, and the tooltip holds the whole.
        row.setWidth(row.label->sizeHint().width() - 1);
        EXPECT_TRUE(row.label->text().endsWith(u"…"_s)) << row.label->text().toStdString();
        EXPECT_LE(QFontMetricsF(row.label->font()).horizontalAdvance(row.label->text()), row.label->width());
        EXPECT_EQ(row.label->toolTip(), given.text);
        EXPECT_EQ(row.label->fullText(), given.text);

        // Wide again: whole again.
        row.setWidth(row.label->sizeHint().width() + 50);
        EXPECT_EQ(row.label->text(), given.text);
        EXPECT_TRUE(row.label->toolTip().isEmpty());
    }
}

TEST(ElidedLabelTest, FollowsANewTextAndFontAtTheSameWidth) {
    Row row(u"Home"_s, Qt::ElideMiddle);
    row.setWidth(120);
    ASSERT_EQ(row.label->text(), u"Home"_s);

    const QString longer = u"claude-quarterly-planning-with-operations"_s;
    row.label->setFullText(longer);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Shortened in its middle: both ends stay.
    EXPECT_TRUE(row.label->text().startsWith(u"cla"_s)) << row.label->text().toStdString();
    EXPECT_TRUE(row.label->text().endsWith(u"ons"_s)) << row.label->text().toStdString();
    EXPECT_TRUE(row.label->text().contains(u"…"_s));
    EXPECT_LE(row.label->fontMetrics().horizontalAdvance(row.label->text()), row.label->width());

    // A font small enough makes room for the whole text in the same row.
    QFont small = row.label->font();
    small.setPixelSize(2);
    row.label->setFont(small);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_LE(row.label->sizeHint().width(), 120);
    EXPECT_EQ(row.label->text(), longer);
    EXPECT_TRUE(row.label->toolTip().isEmpty());

    // The smallest it asks for is the "…" alone, so a narrow row never pushes its neighbours out.
    EXPECT_LT(row.label->minimumSizeHint().width(), row.label->sizeHint().width() / 4);
}

TEST(ElidedLabelTest, ALineBreakInTheTextShowsAsASpaceOnOneLine) {
    for (const QString& text :
         {u"Client\nWork"_s, u"Client\r\nWork"_s, u"Client\rWork"_s, u"Client\u2028Work"_s, u"Client\u0085Work"_s}) {
        SCOPED_TRACE(text.toStdString());
        Row row(text);
        row.setWidth(400);
        EXPECT_EQ(row.label->text(), u"Client Work"_s);
        EXPECT_LE(row.label->sizeHint().height(), 2 * row.label->fontMetrics().height() - 1);
        EXPECT_EQ(row.label->fullText(), text);
        // What shows is not the text as it stands, so the tooltip holds it.
        EXPECT_EQ(row.label->toolTip(), text);
    }
}

} // namespace
} // namespace quorvel
