/*
 * Shows the presets offered for one target as a scrolling column of large buttons. Each row draws
 * its own background and holds its icon and texts as child labels, while the click handling is
 * that of an ordinary push button. A click emits picked with a copy of the preset and then accepts
 * the dialog; Cancel rejects it without emitting picked. The sheet itself configures and saves
 * nothing.
 */
#include "windows/setup/add_mcp_sheet.h"

#include "ui/badge/symbol_image.h"
#include "windows/setup/pane_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {
namespace {

// A preset as one large button: its icon, title and one-line explanation, and a chevron.
class PresetRow final : public QPushButton {
public:
    // The button has no text of its own; what it shows are labels in a layout. The object name is
    // the preset's key, so a row can be found by it.
    PresetRow(const MCPPreset& preset, QWidget* parent) : QPushButton(parent) {
        setObjectName(preset.key);
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->setSpacing(12);
        auto* icon = new QLabel(this);
        icon->setFixedSize(34, 34);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(symbolIcon(preset.icon, 20, palette().color(QPalette::Highlight)).pixmap(20, 20));
        QColor tint = palette().color(QPalette::Highlight);
        tint.setAlphaF(0.14);
        // The eight-digit colour form keeps the alpha of 0.14; the plain form would drop it and
        // paint a solid square behind the icon.
        icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(tint.name(QColor::HexArgb)));
        layout->addWidget(icon);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        auto* title = new QLabel(preset.title, this);
        title->setFont(setupui::scaledFont(1.0, QFont::DemiBold));
        text->addWidget(title);
        text->addWidget(setupui::captionLabel(preset.blurb, this));
        layout->addLayout(text, 1);
        auto* chevron = new QLabel(this);
        QColor tertiary = palette().color(QPalette::WindowText);
        tertiary.setAlphaF(0.35);
        chevron->setPixmap(symbolIcon(QStringLiteral("chevron.right"), 14, tertiary).pixmap(14, 14));
        layout->addWidget(chevron);
        // Lets the mouse through the labels, so the whole row acts as one button. It has to run
        // after the labels are made, because a label added later would not be covered.
        for (QLabel* label : findChildren<QLabel*>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A push button measures its own text, which is empty here, so the height and sizeHint are
        // taken from the layout instead.
        setMinimumHeight(layout->sizeHint().height());
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    // Replaces the button's drawing completely, as the base method is not called; the labels paint
    // themselves on top. The fill is the text colour at 5 percent, or 10 percent under the mouse,
    // so it suits light and dark palettes alike.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(underMouse() ? 0.10 : 0.05);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // Half a pixel is taken off each side to keep the smoothed edge inside the widget: a width
        // of 400 is filled from 0.5 to 399.5.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

} // namespace

AddMCPSheet::AddMCPSheet(MCPTarget target, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("addMCPSheet"));
    setWindowTitle(QStringLiteral("Add an MCP server"));
    setFixedSize(480, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Add an MCP server"), this);
    title->setFont(setupui::scaledFont(1.25, QFont::Bold));
    layout->addWidget(title);
    auto* intro = setupui::captionLabel(QStringLiteral("Pick a ready-made server or start from a blank one. You fill "
                                                       "in the details on the next screen."),
                                        this);
    intro->setFont(setupui::scaledFont(0.95));
    layout->addWidget(intro);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A bar that is always there keeps the rows equally wide however many presets there are.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 4, 0);
    rows->setSpacing(8);
    for (const MCPPreset& preset : MCPPreset::offeredFor(target)) {
        auto* row = new PresetRow(preset, list);
        // The preset is captured by value, because the loop's reference is gone by the time of a
        // click.
        connect(row, &QPushButton::clicked, this, [this, preset] {
            // Emitted before accept, so a directly connected receiver gets the preset before the
            // dialog reports that it has finished.
            emit picked(preset);
            accept();
        });
        rows->addWidget(row);
    }
    // Takes up the height left under a short list, so the rows are not pulled apart.
    rows->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

} // namespace quorvel
