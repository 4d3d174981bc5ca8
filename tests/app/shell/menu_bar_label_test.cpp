#include "fake_menu_bar_services.h"
#include "review.h"

#include "app/shell/menu_bar_item.h"
#include "app/shell/menu_bar_label.h"

#include <QPainter>
#include <QSystemTrayIcon>
#include <QUuid>

#include <gtest/gtest.h>

#include <cmath>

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
