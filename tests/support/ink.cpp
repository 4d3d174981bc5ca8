/*
 * Finds where an image holds ink by comparing each pixel's lightness with the top-left corner,
 * which must therefore be background.
 */
#include "ink.h"

#include <QColor>

#include <algorithm>
#include <cstdlib>

namespace quorvel::testsupport {
namespace {

// The margin of 60 on a 0 to 255 scale leaves out faint antialiased edges; a colour as light as
// the background does not count, whatever its hue.
bool inked(const QImage& image, const QColor& background, int x, int y) {
    return std::abs(image.pixelColor(x, y).lightness() - background.lightness()) > 60;
}

} // namespace

QList<std::pair<int, int>> inkColumnRuns(const QImage& image) {
    const QColor background = image.pixelColor(0, 0);
    QList<std::pair<int, int>> runs;
    for (int x = 0; x < image.width(); ++x) {
        bool any = false;
        for (int y = 0; y < image.height() && !any; ++y)
            any = inked(image, background, x, y);
        if (!any)
            continue;
        // Ink in columns 2, 3 and 6 gives {2, 3} and {6, 6}: column 3 extends the last run, the
        // gap before 6 starts another.
        if (!runs.isEmpty() && runs.last().second == x - 1)
            runs.last().second = x;
        else
            runs.append({x, x});
    }
    return runs;
}

std::pair<int, int> inkRows(const QImage& image, int firstColumn, int lastColumn) {
    const QColor background = image.pixelColor(0, 0);
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = firstColumn; x <= lastColumn; ++x) {
            if (inked(image, background, x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return {top, bottom};
}

} // namespace quorvel::testsupport
