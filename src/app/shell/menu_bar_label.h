#pragma once

#include <QColor>
#include <QImage>

namespace quorvel {

// The menu-bar item's label as one image: the app's 20 x 14 glyph, then the number of running profiles when there are
// any, then a bolt while keep-awake is on, 3 points apart and centred on one line, all in the tint (the menu-bar
// item has no template tinting here). The image's device pixel ratio is the one given.
QImage menuBarLabelImage(int runningCount, bool keepAwake, const QColor& tint, qreal devicePixelRatio);

} // namespace quorvel
