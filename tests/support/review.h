#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class QWidget;

namespace quorvel::testsupport {

// Saves the image under the name in the build's review folder, for a person to look at.
void saveForReview(const QImage& image, const QString& name);

// Shows the widget offscreen at its size, checks that nothing in it is clipped, and saves what it draws at two
// pixels per point; returns the image at one.
QImage grabForReview(QWidget& widget, const QString& name);

// The colour over drawn at the opacity on top of under.
QColor blend(const QColor& under, const QColor& over, qreal opacity);

// Whether the pixel is within tolerance of the colour in each channel, alpha included.
bool near(QRgb pixel, const QColor& expected, int tolerance = 8);

// How well the text of a button reads on its fill, from 1 to 21: the commonest colour of the button's middle is
// taken for the fill, the colour furthest from it there for the text.
qreal textContrast(QWidget& button);

// How well the text of a part of the window reads where it is drawn, at the window's real size, from 1 to 21: the
// window is drawn whole at two pixels per point, the commonest colour of the part's rectangle is taken for what lies
// behind the text, the colour furthest from it there for the text.
qreal drawnTextContrast(QWidget& window, QWidget& text);
// The same for text a view paints itself, such as a list's rows: the area is in the window's coordinates.
qreal drawnTextContrast(QWidget& window, const QRect& area);

// The clear columns between a button's icon and its text: the first run of columns without ink, in its middle,
// after the first that has some.
int iconTextGap(QWidget& button);

} // namespace quorvel::testsupport
