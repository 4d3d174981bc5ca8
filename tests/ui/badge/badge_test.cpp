#include "review.h"
#include "test_home.h"

#include "profiles/app_paths.h"
#include "profiles/profile.h"
#include "ui/badge/profile_badge.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QPainter>

#include <gtest/gtest.h>

using namespace quorvel;
using testsupport::near;

namespace {

const QColor green(52, 199, 89);

QImage render(const BadgeLook& look, qreal ratio = 1) {
    ProfileBadge badge(look);
    QImage image(badge.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    badge.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The pixel at a point of the badge's own frame (which starts at the widget's margin).
QRgb atFrame(const QImage& image, qreal x, qreal y) {
    const int margin = int(std::ceil(runningDotOverhang()));
    return image.pixel(int(margin + x), int(margin + y));
}

int whitePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += near(image.pixel(x, y), Qt::white, 30) ? 1 : 0;
    return count;
}

Profile profileNamed(const QString& name, const QString& symbol = {}) {
    Profile profile;
    profile.id = QUuid::createUuid();
    profile.name = name;
    profile.color = ProfileColor::purple;
    profile.symbol = symbol;
    return profile;
}

QImage solidImage(const QColor& color, int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

TEST(ProfileBadge, ShowsTheColourAndTheRunningDotWithoutClippingIt) {
    for (const ProfileColor color : {ProfileColor::orange, ProfileColor::teal, ProfileColor::graphite}) {
        const QImage idle = render({color, QStringLiteral("star.fill"), QStringLiteral("A"), 64, false, {}});
        const QImage running = render({color, QStringLiteral("star.fill"), QStringLiteral("A"), 64, true, {}});
        // Left of the symbol, halfway down: the profile colour, shaded only gently.
        EXPECT_TRUE(near(atFrame(idle, 10, 32), nsColor(color), 24)) << colorName(color).toStdString();
        // Outside the circle, at the frame's corner: nothing.
        EXPECT_EQ(qAlpha(atFrame(idle, 2, 2)), 0);

        // The dot's centre, and a point of it beyond the badge's frame.
        const qreal d = 64 * 0.32;
        const qreal centre = 64 - d / 2 + 2;
        EXPECT_TRUE(near(atFrame(running, centre, centre), green, 4));
        EXPECT_TRUE(near(atFrame(running, 64.5, centre), green, 4));
        EXPECT_FALSE(near(atFrame(idle, centre, centre), green, 40));
    }
    for (const qreal size : {30.0, 64.0})
        for (const bool runs : {false, true})
            testsupport::saveForReview(render({ProfileColor::blue, QString(), QStringLiteral("W"), size, runs, {}}, 4),
                                       QStringLiteral("badge-%1%2.png").arg(size).arg(runs ? "-running" : ""));
}

TEST(ProfileBadge, TheRunningDotIsAThirdOfTheBadge) {
    // Measured along the row through the dot's centre at four pixels per point; the outline covers 0.75 points of
    // the dot's edge on each side.
    for (const qreal size : {30.0, 64.0}) {
        const QImage image = render({ProfileColor::red, QString(), QStringLiteral("R"), size, true, {}}, 4);
        const qreal d = size * 0.32;
        const int margin = int(std::ceil(runningDotOverhang()));
        const int row = int((margin + size - d / 2 + 2) * 4);
        int greenPixels = 0;
        for (int x = 0; x < image.width(); ++x)
            greenPixels += near(image.pixel(x, row), green, 10) ? 1 : 0;
        EXPECT_NEAR(greenPixels / 4.0, d - 1.5, 0.75) << size;
    }
}

TEST(ProfileBadge, ImageBeatsSymbolBeatsInitial) {
    const QColor magenta(255, 0, 255);
    const QImage withImage = render(
        {ProfileColor::green, QStringLiteral("star.fill"), QStringLiteral("K"), 64, false, solidImage(magenta, 40)});
    const QImage withSymbol =
        render({ProfileColor::green, QStringLiteral("star.fill"), QStringLiteral("K"), 64, false, {}});
    const QImage withInitial = render({ProfileColor::green, QString(), QStringLiteral("K"), 64, false, {}});
    const QImage unknownSymbol =
        render({ProfileColor::green, QStringLiteral("no.such"), QStringLiteral("K"), 64, false, {}});

    // The image fills the circle (scaled up from 40 pixels), over the symbol and the colour.
    EXPECT_TRUE(near(atFrame(withImage, 32, 32), magenta, 4));
    EXPECT_TRUE(near(atFrame(withImage, 10, 32), magenta, 4));
    EXPECT_EQ(qAlpha(atFrame(withImage, 2, 2)), 0);
    EXPECT_EQ(whitePixels(withImage), 0);
    // Symbol and initial are white marks of different shapes; a symbol without a glyph falls back to the initial.
    EXPECT_GT(whitePixels(withSymbol), 100);
    EXPECT_GT(whitePixels(withInitial), 100);
    EXPECT_NE(withSymbol, withInitial);
    EXPECT_EQ(unknownSymbol, withInitial);

    testsupport::saveForReview(render({ProfileColor::green, QStringLiteral("star.fill"), QStringLiteral("K"), 64, true,
                                       solidImage(magenta, 40)},
                                      4),
                               QStringLiteral("badge-image.png"));
    testsupport::saveForReview(
        render({ProfileColor::green, QStringLiteral("star.fill"), QStringLiteral("K"), 64, true, {}}, 4),
        QStringLiteral("badge-symbol.png"));
}

TEST(ProfileBadge, LookOfAProfileTakesItsInitialAndItsCustomImage) {
    struct Case {
        QString name;
        QString initial;
    };
    for (const Case& c : {Case{QStringLiteral("  anna"), QStringLiteral("A")}, Case{QStringLiteral(" \t "), "?"},
                          Case{QString(), "?"}, Case{QStringLiteral("émile"), QStringLiteral("É")}}) {
        const BadgeLook look = BadgeLook::of(profileNamed(c.name), 30, true);
        EXPECT_EQ(look.initial, c.initial) << c.name.toStdString();
        EXPECT_EQ(look.color, ProfileColor::purple);
        EXPECT_TRUE(look.running);
        EXPECT_TRUE(look.image.isNull());
    }

    Profile withImage = profileNamed(QStringLiteral("Work"), QStringLiteral("briefcase.fill"));
    withImage.customIconStamp = 1700000000;
    // The stamp is set but the file is missing: no image, so the symbol shows.
    EXPECT_TRUE(BadgeLook::of(withImage, 30, false).image.isNull());
    testsupport::writeFile(*withImage.customIconURL(), QByteArrayLiteral("not a picture"));
    EXPECT_TRUE(BadgeLook::of(withImage, 30, false).image.isNull());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    solidImage(Qt::cyan, 16).save(&buffer, "PNG");
    testsupport::writeFile(*withImage.customIconURL(), png);
    const BadgeLook look = BadgeLook::of(withImage, 30, false);
    EXPECT_EQ(look.image.size(), QSize(16, 16));
    EXPECT_EQ(look.symbol, QStringLiteral("briefcase.fill"));
}

} // namespace
