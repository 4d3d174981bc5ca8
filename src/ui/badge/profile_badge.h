#pragma once

#include "profiles/profile.h"

#include <QImage>
#include <QString>
#include <QWidget>

class QPainter;
class QPalette;

namespace quorvel {

// What a badge shows: the colour, then the custom image, else the symbol, else the initial, and the running dot.
struct BadgeLook {
    ProfileColor color = ProfileColor::orange;
    QString symbol;  // a symbol name; empty shows the initial
    QString initial; // shown when the symbol is empty
    qreal size = 30; // the badge's diameter in points
    bool running = false;
    QImage image; // the custom image, already loaded; null for none

    // The profile's look; its custom image is read from its file now, and a file that is missing or does not
    // decode leaves the badge without one.
    static BadgeLook of(const Profile& profile, qreal size, bool running);
};

// How far the running dot reaches past the badge's frame on the right and at the bottom, in points.
qreal runningDotOverhang();

// Paints the badge with its size x size frame at origin; the running dot overhangs the frame's lower right corner.
// The dot's outline takes the palette's window colour, so it parts the dot from what lies behind the badge.
void paintProfileBadge(QPainter& painter, const QPointF& origin, const BadgeLook& look, const QPalette& palette);

// The round in-app badge of a profile. The widget leaves room for the running dot on every side, so the badge stays
// centred in it and nothing is clipped.
class ProfileBadge final : public QWidget {
    Q_OBJECT

public:
    explicit ProfileBadge(const BadgeLook& look, QWidget* parent = nullptr);

    const BadgeLook& look() const { return m_look; }
    void setLook(const BadgeLook& look);
    // The margin around the badge's frame inside the widget.
    int margin() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BadgeLook m_look;
};

} // namespace quorvel
