#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QUuid>

#include <optional>

class QPainter;

namespace quorvel {

struct Profile;

// The pictures a profile shows outside the app's own windows, and the files made from them.
//
// The drawing functions paint into the painter's current coordinate space, in which their canvas covers (0, 0) to
// (width, height) in points: 1024 x 1024 for the Dock icon, 20 x 14 for the menu-bar glyph. Their shapes are laid out
// with the origin at the lower left and y upwards; they are turned into the painter's top-down space as they are
// drawn.

// The profile's Dock icon, 1024 x 1024 pixels: its custom image clipped to a rounded square when it has one that
// loads, else its badge. Never fails.
QImage profileIconImage(const Profile& profile);

// The whole image scaled into the rounded square (100, 100, 824, 824), corner radius 185; transparent outside it.
void drawClippedCustomImage(QPainter& painter, const QImage& image);

// The badge of the profile: drawBadgeShape with the profile's symbol and initial.
void drawBadge(QPainter& painter, const QColor& color, const Profile& profile);

// The badge: a rounded square in a gradient of the colour, a white emblem casting a shadow, a band in the colour,
// and the symbol's glyph or, when the symbol is empty or has no glyph, the initial.
void drawBadgeShape(QPainter& painter, const QColor& color, const QString& symbol, const QString& initial);

// The menu-bar item's glyph on its 20 x 14 canvas: the badge's emblem in black with a transparent band.
void drawMenuBarGlyph(QPainter& painter);

// Writes the image as an ".icns" file of ten sizes (16 to 1024 pixels) through the icon-set compiler of the tool
// table. Throws FileError when the temporary icon set cannot be written or the compiler cannot be run, and Error
// (code 1, "iconutil failed") when the compiler fails; leaves no temporary folder behind.
void writeICNS(const QImage& image, const QString& destination);

// Stores the centred largest square of the picture at source, scaled to 1024 x 1024 pixels, as the custom image of
// the profile id ("Icons/<id>.png"). False when the picture cannot be read, is empty, or the file cannot be
// written; the earlier image is replaced only by a complete new one.
bool importCustomImage(const QString& source, const QUuid& id);

} // namespace quorvel
