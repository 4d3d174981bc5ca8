#include "fake_menu_bar_services.h"
#include "review.h"

#include "app/shell/menu_bar_item.h"
#include "app/shell/menu_bar_label.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace quorvel;

namespace {

qreal luminance(const QColor& color) {
    const auto channel = [](qreal c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

qreal contrast(const QColor& a, const QColor& b) {
    const qreal first = luminance(a) + 0.05;
    const qreal second = luminance(b) + 0.05;
    return std::max(first, second) / std::min(first, second);
}

QImage onPanel(const QImage& label, const QColor& panel) {
    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(label.devicePixelRatio());
    image.fill(panel);
    QPainter painter(&image);
    painter.drawImage(QPointF(0, 0), label);
    return image;
}

// The rows, in pixels, where the two images differ.
QList<int> differingRows(const QImage& a, const QImage& b) {
    QList<int> rows;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                rows.append(y);
                break;
            }
    return rows;
}

// The item as the tray shows it: its icon drawn into the tray's square 22-pixel slot.
QImage inSlot(MenuBarItem& item) {
    return item.trayIcon().icon().pixmap(QSize(22, 22)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Light and dark panels alike: most of what the label draws stands out from the panel.
TEST(MenuBarLabel, ReadsOnLightAndDarkPanels) {
    for (const LabelSlot slot : {LabelSlot::wide, LabelSlot::square}) {
        const QImage label = menuBarLabelImage(3, true, 2, slot);
        for (const QColor& panel :
             {QColor(0xDC, 0xDA, 0xD5), QColor(0xF5, 0xF5, 0xF5), QColor(0x2B, 0x2B, 0x2B), QColor(0x30, 0x60, 0xA0)}) {
            const QImage shown = onPanel(label, panel);
            int drawn = 0;
            int readable = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) {
                    if (qAlpha(label.pixel(x, y)) < 128)
                        continue;
                    ++drawn;
                    if (contrast(shown.pixel(x, y), panel) >= 4.5)
                        ++readable;
                }
            ASSERT_GT(drawn, 0);
            EXPECT_GE(readable, drawn / 3) << panel.name().toStdString() << " slot " << int(slot);
        }
    }
    testsupport::saveForReview(onPanel(menuBarLabelImage(3, true, 4, LabelSlot::square), QColor(0xDC, 0xDA, 0xD5)),
                               QStringLiteral("menu-bar-label-square-light-panel.png"));
    testsupport::saveForReview(onPanel(menuBarLabelImage(3, true, 4, LabelSlot::square), QColor(0x2B, 0x2B, 0x2B)),
                               QStringLiteral("menu-bar-label-square-dark-panel.png"));
    testsupport::saveForReview(onPanel(menuBarLabelImage(3, true, 4, LabelSlot::wide), QColor(0xDC, 0xDA, 0xD5)),
                               QStringLiteral("menu-bar-label-wide-light-panel.png"));
}

// The pixels of the image inside the rectangle (in points).
QList<QColor> pixelsIn(const QImage& image, const QRectF& points) {
    const qreal ratio = image.devicePixelRatio();
    const QRect area = QRectF(points.topLeft() * ratio, points.size() * ratio).toAlignedRect() & image.rect();
    QList<QColor> colors;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            colors.append(image.pixelColor(x, y));
    return colors;
}

// In the tray's square slot the count and the bolt each sit in a shape of their own, whole inside the slot, apart
// from each other, and read on light and dark panels: their light drawing stands out from their dark backing, and
// the backing's rim from the panel.
TEST(MenuBarLabel, TheSquareSlotsCountAndBoltReadOnLightAndDarkPanels) {
    const QRectF slot(0, 0, 22, 22);
    for (const int count : {1, 12, 123}) {
        SCOPED_TRACE(count);
        const SquareLabelLayout layout = squareLabelLayout(count, true);
        ASSERT_FALSE(layout.countPill.isEmpty());
        ASSERT_FALSE(layout.boltDisc.isEmpty());
        EXPECT_TRUE(slot.contains(layout.countPill));
        EXPECT_TRUE(slot.contains(layout.boltDisc));
        EXPECT_FALSE(layout.countPill.intersects(layout.boltDisc));
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setPixelSize(layout.countPixelSize);
        font.setWeight(QFont::Bold);
        EXPECT_LE(QFontMetricsF(font).horizontalAdvance(QString::number(count)), layout.countPill.width() - 2)
            << "the count is clipped";
        EXPECT_GE(layout.countPixelSize, 7);

        const QImage label = menuBarLabelImage(count, true, 4, LabelSlot::square);
        for (const auto& [panelName, panel] :
             {std::pair{"light", QColor(0xDC, 0xDA, 0xD5)}, std::pair{"dark", QColor(0x2B, 0x2B, 0x2B)}}) {
            SCOPED_TRACE(panelName);
            const QImage shown = onPanel(label, panel);
            testsupport::saveForReview(shown, QStringLiteral("menu-bar-label-square-%1-bolt-%2-panel.png")
                                                  .arg(QString::number(count), QString::fromLatin1(panelName)));
            for (const auto& [part, area] :
                 {std::pair{"bolt", layout.boltDisc}, std::pair{"count", layout.countPill}}) {
                SCOPED_TRACE(part);
                const QList<QColor> inside = pixelsIn(shown, area.adjusted(1.5, 1.5, -1.5, -1.5));
                const auto lightest =
                    *std::max_element(inside.begin(), inside.end(),
                                      [](const QColor& a, const QColor& b) { return luminance(a) < luminance(b); });
                const auto darkest =
                    *std::min_element(inside.begin(), inside.end(),
                                      [](const QColor& a, const QColor& b) { return luminance(a) < luminance(b); });
                // The drawing against its backing.
                EXPECT_GE(contrast(lightest, darkest), 4.5);
                // Enough of each to make a shape: the drawing is neither a speck nor the whole area.
                const auto share = [&](const QColor& like) {
                    return qreal(std::count_if(inside.begin(), inside.end(),
                                               [&](const QColor& c) { return contrast(c, like) < 1.5; })) /
                           qreal(inside.size());
                };
                EXPECT_GE(share(lightest), 0.12);
                EXPECT_GE(share(darkest), 0.2);
                // The shape against the panel: its backing on a light one, its rim on a dark one.
                const QList<QColor> whole = pixelsIn(shown, area);
                EXPECT_TRUE(std::any_of(whole.begin(), whole.end(),
                                        [&](const QColor& c) { return contrast(c, panel) >= 4.5; }));
            }
        }
    }
}

// The bolt in its disc as the tray shows it: the pixels inside the disc's rim that read against its dark backing
// (4.5:1), with the rows and columns they span.
struct BoltInk {
    int pixels = 0;
    int rows = 0;
    int columns = 0;
};
BoltInk boltInk(const QImage& shown, const QRectF& disc) {
    const qreal ratio = shown.devicePixelRatio();
    const QRect inside = QRectF(disc.topLeft() * ratio, disc.size() * ratio).adjusted(1, 1, -1, -1).toAlignedRect();
    QColor backing = Qt::white;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (luminance(shown.pixelColor(x, y)) < luminance(backing))
                backing = shown.pixelColor(x, y);
    BoltInk ink;
    int top = shown.height(), bottom = -1, left = shown.width(), right = -1;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            // Only what lies within the rim: the disc's round edge is light too.
            const QPointF centre = disc.center() * ratio;
            if (std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) > disc.width() * ratio / 2 - 1.5)
                continue;
            if (contrast(shown.pixelColor(x, y), backing) < 4.5)
                continue;
            ++ink.pixels;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            left = std::min(left, x);
            right = std::max(right, x);
        }
    ink.rows = bottom - top + 1;
    ink.columns = right - left + 1;
    return ink;
}

// Judged at the size the tray gives it, 22 pixels (and 44 on a screen of two pixels per point), not magnified: the
// bolt stands most of its disc's height, several pixels wide, its light reading against the dark backing.
TEST(MenuBarLabel, AtTheTraysOwnSizeTheBoltIsAShapeNotASpeck) {
    const SquareLabelLayout layout = squareLabelLayout(3, true);
    for (const qreal ratio : {1.0, 2.0}) {
        for (const auto& [panelName, panel] :
             {std::pair{"light", QColor(0xDC, 0xDA, 0xD5)}, std::pair{"dark", QColor(0x2B, 0x2B, 0x2B)}}) {
            SCOPED_TRACE(std::to_string(ratio) + " " + panelName);
            const QImage shown = onPanel(menuBarLabelImage(3, true, ratio, LabelSlot::square), panel);
            const QString name = QStringLiteral("menu-bar-label-%1px-%2-panel").arg(int(22 * ratio)).arg(panelName);
            testsupport::saveForReview(shown, name + QStringLiteral(".png"));
            // The same pixels, each drawn as a square of 8, for a person to see them one by one.
            testsupport::saveForReview(shown.scaled(shown.size() * 8, Qt::IgnoreAspectRatio, Qt::FastTransformation),
                                       name + QStringLiteral("-pixels.png"));
            const BoltInk ink = boltInk(shown, layout.boltDisc);
            const qreal disc = layout.boltDisc.height() * ratio;
            EXPECT_GE(ink.rows, 0.6 * disc);
            EXPECT_GE(ink.columns, 0.3 * disc);
            EXPECT_GE(ink.pixels, 0.12 * disc * disc);
        }
    }
}

TEST(MenuBarLabel, AWideSlotHoldsGlyphCountAndBoltOnOneLine) {
    const QImage idle = menuBarLabelImage(0, false, 2);
    const QImage countOnly = menuBarLabelImage(3, false, 2);
    const QImage busy = menuBarLabelImage(3, true, 2);
    EXPECT_EQ(idle.devicePixelRatio(), 2);
    EXPECT_EQ(idle.deviceIndependentSize().height(), 18);
    EXPECT_GE(idle.deviceIndependentSize().width(), 20);
    EXPECT_GT(countOnly.width(), idle.width());
    EXPECT_GT(busy.width(), countOnly.width() + 2 * 14);
}

// In the tray's square slot the count is a badge tall enough to read, and the tooltip tells the state in words.
TEST(MenuBarLabel, TheTraysSquareSlotShowsTheCountAsABadge) {
    testsupport::FakeProfileRunner runner;
    testsupport::FakeKeepAwake keepAwake;
    MenuBarItem item(runner, keepAwake);
    const QImage idle = inSlot(item);
    EXPECT_EQ(item.trayIcon().toolTip(), QStringLiteral("Quorvel\nNone running\nKeep Awake: Off"));

    runner.setRunning({QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid()});
    const QImage three = inSlot(item);
    const QList<int> rows = differingRows(idle, three);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_GE(rows.last() - rows.first() + 1, 10) << "the count's rows in the 22-pixel slot";
    EXPECT_EQ(item.trayIcon().toolTip(), QStringLiteral("Quorvel\n3 running\nKeep Awake: Off"));

    keepAwake.start(std::nullopt);
    EXPECT_EQ(item.trayIcon().toolTip(), QStringLiteral("Quorvel\n3 running\nKeep Awake: On"));
    testsupport::saveForReview(inSlot(item).scaled(88, 88), QStringLiteral("menu-bar-label-in-slot.png"));
}

} // namespace
