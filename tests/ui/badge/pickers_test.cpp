/*
 * Clicks through the symbol picker and the colour picker as a user would and checks that
 * selection, ring and change signal stay in step. Each test collects the picker's RingCell
 * children once, then counts visible rings in that same list after each change, so a ring left
 * behind on the old cell is noticed. The flag a cell reports is also compared with the pixels it
 * paints.
 */
#include "review.h"

#include "ui/badge/color_picker9.h"
#include "ui/badge/profile_badge.h"
#include "ui/badge/ring_cell.h"
#include "ui/badge/symbol_picker.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Reads the cells' own flag, not pixels: a picker that lights a new ring without clearing the old
// one gives 2.
int visibleRings(const QList<RingCell*>& cells) {
    int count = 0;
    for (const RingCell* cell : cells)
        count += cell->ringVisible() ? 1 : 0;
    return count;
}

// The ring is drawn in the window text colour just outside the cell's content; the pixel on its centre line, left
// of the content, shows whether it is drawn.
bool ringDrawn(RingCell& cell, qreal ringDiameter) {
    // Being opaque does not prove a ring, since render() may also paint a background; the red
    // limit of 90 tells dark window text from a light one, and so supposes a light palette.
    QImage image(cell.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    cell.render(&image);
    const QPointF centre = QRectF(cell.rect()).center();
    // In a cell 40 wide, a ring diameter of 34 gives x = 20 - 17 = 3. QRectF matters here: the
    // centre of the integer rect would be 19.
    const QRgb pixel = image.pixel(int(centre.x() - ringDiameter / 2), int(centre.y()));
    return qAlpha(pixel) > 150 && qRed(pixel) < 90;
}

TEST(SymbolPicker, ShowsOneRingAtTheSelectionAndPicksOnClick) {
    SymbolPicker picker(QStringLiteral("star.fill"), ProfileColor::teal, QStringLiteral("M"));
    const QList<RingCell*> cells = picker.findChildren<RingCell*>();
    ASSERT_EQ(cells.size(), Profile::symbols().size());
    EXPECT_EQ(visibleRings(cells), 1);
    ASSERT_TRUE(picker.cell(QStringLiteral("star.fill")));
    EXPECT_TRUE(picker.cell(QStringLiteral("star.fill"))->ringVisible());
    EXPECT_TRUE(ringDrawn(*picker.cell(QStringLiteral("star.fill")), 34));
    EXPECT_FALSE(ringDrawn(*picker.cell(QStringLiteral("house.fill")), 34));
    EXPECT_EQ(picker.cell(QString())->toolTip(), QStringLiteral("Initial letter"));
    EXPECT_EQ(picker.cell(QStringLiteral("house.fill"))->toolTip(), QStringLiteral("house.fill"));
    testsupport::grabForReview(picker, QStringLiteral("symbol-picker.png"));

    // The cells keep the grid's pitch: 40 points from column to column and from row to row.
    EXPECT_EQ(picker.cell(Profile::symbols()[1])->x() - picker.cell(Profile::symbols()[0])->x(), 40);
    // Entry 10 is one row down only while a row holds six to ten cells.
    EXPECT_EQ(picker.cell(Profile::symbols()[10])->y() - picker.cell(Profile::symbols()[0])->y(), 40);

    QSignalSpy picked(&picker, &SymbolPicker::selectionChanged);
    QTest::mouseClick(picker.cell(QString()), Qt::LeftButton);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.first().first().toString(), QString());
    EXPECT_EQ(picker.selection(), QString());
    EXPECT_EQ(visibleRings(cells), 1);
    EXPECT_TRUE(picker.cell(QString())->ringVisible());

    // A selection that is not offered shows no ring.
    picker.setSelection(QStringLiteral("not.offered"));
    EXPECT_EQ(visibleRings(cells), 0);
}

TEST(ColorPicker9, ShowsOneRingAndTheColourNamesInOrder) {
    ColorPicker9 picker(ProfileColor::blue);
    const QList<RingCell*> dots = picker.findChildren<RingCell*>();
    ASSERT_EQ(dots.size(), 9);
    EXPECT_EQ(dots.first()->toolTip(), QStringLiteral("Orange"));
    EXPECT_EQ(dots.last()->toolTip(), QStringLiteral("Graphite"));
    EXPECT_EQ(visibleRings(dots), 1);
    EXPECT_TRUE(picker.dot(ProfileColor::blue)->ringVisible());
    EXPECT_TRUE(ringDrawn(*picker.dot(ProfileColor::blue), 28));
    EXPECT_FALSE(ringDrawn(*picker.dot(ProfileColor::red), 28));
    testsupport::grabForReview(picker, QStringLiteral("color-picker.png"));
    // The dots stand 8 points apart.
    EXPECT_EQ(picker.dot(ProfileColor::red)->x() - picker.dot(ProfileColor::orange)->x(), 30);

    QSignalSpy picked(&picker, &ColorPicker9::selectionChanged);
    // Nine clicks give nine signals only because each colour differs from the one selected before
    // it, the first from the initial blue. The loop ends on graphite, which the repeated click
    // below relies on.
    for (const ProfileColor color : allProfileColors()) {
        QTest::mouseClick(picker.dot(color), Qt::LeftButton);
        EXPECT_EQ(picker.selection(), color);
        EXPECT_EQ(visibleRings(dots), 1);
        EXPECT_TRUE(picker.dot(color)->ringVisible());
    }
    EXPECT_EQ(picked.size(), 9);
    // Picking the selected colour again announces nothing.
    QTest::mouseClick(picker.dot(ProfileColor::graphite), Qt::LeftButton);
    EXPECT_EQ(picked.size(), 9);
}

} // namespace
