#include "windows/setup/empty_pane.h"

#include "ui/badge/symbol_image.h"
#include "windows/setup/pane_parts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

EmptyPane::EmptyPane(const QString& icon, const QString& title, const QString& message,
                     const std::optional<QString>& actionTitle, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addStretch(1);

    auto* symbol = new QLabel(this);
    QColor tertiary = palette().color(QPalette::WindowText);
    tertiary.setAlphaF(0.35);
    symbol->setPixmap(symbolIcon(icon, 38, tertiary).pixmap(38, 38));
    symbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(symbol);

    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("title"));
    heading->setFont(setupui::scaledFont(1.1, QFont::DemiBold));
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);

    m_message = setupui::captionLabel(message, this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setFont(setupui::scaledFont(0.95));
    m_message->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_message, 0, Qt::AlignHCenter);

    if (actionTitle) {
        layout->addSpacing(4);
        auto* button = new QPushButton(*actionTitle, this);
        button->setObjectName(QStringLiteral("action"));
        button->setDefault(true);
        connect(button, &QPushButton::clicked, this, &EmptyPane::actionTriggered);
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
}

void EmptyPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A wrapped label asks for the size of its widest form; in a narrow column it needs more lines than that, so it
    // gets the width there is (at most 340) and the height its lines need at that width.
    const QMargins margins = layout()->contentsMargins();
    const int width = std::max(40, std::min(340, this->width() - margins.left() - margins.right()));
    m_message->setFixedWidth(width);
    m_message->setMinimumHeight(m_message->heightForWidth(width));
}

} // namespace quorvel
