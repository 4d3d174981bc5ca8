/*
 * Paints a profile's round badge in layers: the shaded circle, then one of image, symbol or
 * initial, then the running dot. BadgeLook::of gathers the data and reads the image file once, so
 * painting needs no file access. ProfileBadge sizes itself from the look and leaves a margin,
 * since the dot reaches past the circle.
 */
#include "ui/badge/profile_badge.h"

#include "platform/symbol_glyphs.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvel {
namespace {

constexpr qreal dotOffset = 2;
constexpr qreal dotOutlineWidth = 1.5;

QPainterPath circle(const QRectF& frame) {
    QPainterPath path;
    path.addEllipse(frame);
    return path;
}

} // namespace

BadgeLook BadgeLook::of(const Profile& profile, qreal size, bool running) {
    // The values fill the members by position, so their order must follow the declaration in
    // BadgeLook.
    BadgeLook look{profile.color, profile.symbol, profileInitial(profile.name), size, running, {}};
    // A failed read returns a null image, which makes painting fall back to the symbol or the
    // initial.
    if (const std::optional<QString> location = profile.customIconURL())
        look.image = QImageReader(*location).read();
    return look;
}

qreal runningDotOverhang() {
    // Half of the outline lies outside the dot's edge: 2 + 1.5 / 2 = 2.75.
    return dotOffset + dotOutlineWidth / 2;
}

void paintProfileBadge(QPainter& painter, const QPointF& origin, const BadgeLook& look, const QPalette& palette) {
    const qreal s = look.size;
    const QRectF frame(origin, QSizeF(s, s));
    const QColor color = nsColor(look.color);
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    // A gentle shading of the one colour, lighter at the top.
    QLinearGradient gradient(frame.topLeft(), frame.bottomLeft());
    gradient.setColorAt(0, color.lighter(118));
    gradient.setColorAt(1, color.darker(106));
    painter.fillPath(circle(frame), gradient);

    if (!look.image.isNull()) {
        // Scaled to fill, aspect kept, the overflow cropped; a brush fill keeps the circle's edge smooth.
        const QSize filled = look.image.size().scaled(frame.size().toSize(), Qt::KeepAspectRatioByExpanding);
        // Scaled to device pixels so it stays sharp: a 200 x 100 image on a badge of 30 fills 60 x
        // 30 points, which is 120 x 60 pixels at ratio 2.
        const QImage scaled = look.image.scaled(filled * painter.device()->devicePixelRatioF(), Qt::IgnoreAspectRatio,
                                                Qt::SmoothTransformation);
        QBrush brush(scaled);
        const QPointF topLeft(frame.center().x() - filled.width() / 2.0, frame.center().y() - filled.height() / 2.0);
        const qreal scale = 1 / painter.device()->devicePixelRatioF();
        // The brush is shrunk back to points first and moved second; in the other order the offset
        // would be scaled as well. In the example above the image starts 15 points left of the
        // frame, and the circle crops both sides equally.
        brush.setTransform(QTransform::fromScale(scale, scale) * QTransform::fromTranslate(topLeft.x(), topLeft.y()));
        painter.fillPath(circle(frame), brush);
    } else if (const std::optional<QPainterPath> outline =
                   look.symbol.isEmpty() ? std::nullopt : symbols::symbolOutline(look.symbol, s * 0.46)) {
        // Centres what is drawn, not the em square, as glyphs can sit off-centre in it.
        const QRectF box = outline->boundingRect();
        painter.fillPath(outline->translated(frame.center() - box.center()), Qt::white);
    } else {
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        // A badge of 30 gets a 14 pixel letter (14.4 rounded). Qt takes only pixel sizes above
        // zero, hence the minimum.
        font.setPixelSize(std::max(1, int(std::lround(s * 0.48))));
        font.setWeight(QFont::Bold);
        const QFontMetricsF metrics(font);
        // Centred on the letter's ink, so that letters with and without descenders sit alike.
        const QRectF ink = metrics.tightBoundingRect(look.initial);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // drawText takes the baseline start, and the ink rectangle is relative to that same point,
        // so subtracting its centre puts the ink in the middle.
        painter.drawText(frame.center() - ink.center(), look.initial);
    }

    if (look.running) {
        const qreal d = s * 0.32;
        // For a badge of 30 at origin 0, d is 9.6 and the dot spans 22.4 to 32, two points past
        // the frame.
        const QRectF dot(frame.right() - d + dotOffset, frame.bottom() - d + dotOffset, d, d);
        painter.setBrush(QColor(52, 199, 89));
        painter.setPen(QPen(palette.color(QPalette::Window), dotOutlineWidth));
        painter.drawEllipse(dot);
    }
    painter.restore();
}

ProfileBadge::ProfileBadge(const BadgeLook& look, QWidget* parent) : QWidget(parent), m_look(look) {
    setObjectName(QStringLiteral("profileBadge"));
    setLook(look);
}

void ProfileBadge::setLook(const BadgeLook& look) {
    m_look = look;
    // A badge of 30 has a margin of 3 (2.75 rounded up), which makes the widget 36 wide. The size
    // changes with the look, so layouts may move.
    const int side = int(std::ceil(look.size)) + 2 * margin();
    setFixedSize(side, side);
    update();
}

int ProfileBadge::margin() const {
    return int(std::ceil(runningDotOverhang()));
}

void ProfileBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The origin must be the same margin that setLook added, or the dot would be clipped.
    paintProfileBadge(painter, QPointF(margin(), margin()), m_look, palette());
}

} // namespace quorvel
