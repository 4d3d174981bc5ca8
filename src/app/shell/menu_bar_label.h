#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

namespace quorvel {

// The slot the tray gives the item: a wide one holds the label on one line; a square one (the usual tray) holds
// the glyph, with the count as a pill over its lower right corner and the bolt in a disc over its upper right one.
enum class LabelSlot { wide, square };

// The menu-bar item's label as one image: the app's glyph, the number of running profiles when there are any, and a
// bolt while keep-awake is on. The label is light with a dark outline, so it reads on light and dark panels alike
// (the tray gives no colour to follow). Wide: 20 x 14 glyph, count and bolt 3 points apart on one 18-point line;
// square: 22 x 22 points. The image's device pixel ratio is the one given.
QImage menuBarLabelImage(int runningCount, bool keepAwake, qreal devicePixelRatio, LabelSlot slot = LabelSlot::wide);

// Where the square slot's parts lie, in points of the 22-point square: the count's pill (empty without a count) and
// the pixel size of its digits, which shrink until the whole count fits the slot; the bolt's disc (empty while
// keep-awake is off). Each is a dark shape with a light rim, drawn over the glyph, so that it reads as a shape of its
// own on any panel.
struct SquareLabelLayout {
    QRectF countPill;
    int countPixelSize = 0;
    QRectF boltDisc;
};
SquareLabelLayout squareLabelLayout(int runningCount, bool keepAwake);

// The item's tooltip: the app's name, how many profiles run, and whether keep-awake is on.
QString menuBarToolTip(int runningCount, bool keepAwake);

} // namespace quorvel
