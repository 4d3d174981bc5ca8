#include "windows/menu_bar/menu_bar_row.h"

#include "ui/badge/profile_badge.h"
#include "ui/badge/symbol_image.h"
#include "ui/style/elided_label.h"
#include "ui/style/menu_bar_style.h"
#include "ui/style/rounded_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {
namespace {

constexpr qreal badgeSize = 30;
constexpr int spacing = 10;
constexpr qreal cornerRadius = 8;

QToolButton* symbolButton(const QString& symbol, const QString& help, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(symbolIcon(symbol, 16, menu_bar_style::secondary(parent->palette())));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setCursor(Qt::ArrowCursor);
    return button;
}

void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

MenuBarRowView::MenuBarRowView(MenuBarModel& model, const MenuBarRow& row, QWidget* parent)
    : QWidget(parent), m_model(model), m_row(row) {
    setObjectName(QStringLiteral("profileRow"));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);

    m_badge = new ProfileBadge(BadgeLook::of(row.profile, badgeSize, row.running), this);
    // A long name or address ends in "…" instead of being cut off mid-word at the row's end.
    m_name = new ElidedLabel(this);
    m_name->setObjectName(QStringLiteral("rowName"));
    m_name->setFont(menu_bar_style::scaled(font(), 1.0, QFont::Medium));
    m_caption = new ElidedLabel(this);
    m_caption->setObjectName(QStringLiteral("rowCaption"));
    m_caption->setFont(menu_bar_style::caption(font()));
    setTextColor(m_caption, menu_bar_style::secondary(palette()));
    for (QLabel* label : {m_name, m_caption}) {
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // At the row's leading edge, beside the badge, whatever the script: a label otherwise puts a name that
        // begins in a right-to-left script at its far end.
        label->setAlignment(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter) |
                            Qt::AlignAbsolute);
    }
    m_runningTag = new QLabel(QStringLiteral("Running"), this);
    m_runningTag->setObjectName(QStringLiteral("runningTag"));
    m_runningTag->setFont(menu_bar_style::caption2(font()));
    setTextColor(m_runningTag, menu_bar_style::runningText(palette()));
    m_terminalButton = symbolButton(QStringLiteral("terminal"), QStringLiteral("Claude Code in Terminal"),
                                    QStringLiteral("terminalButton"), this);
    m_quitButton = symbolButton(QStringLiteral("power"), QStringLiteral("Quit"), QStringLiteral("quitButton"), this);
    connect(m_terminalButton, &QToolButton::clicked, this, [this] { m_model.openInTerminal(m_row.profile); });
    connect(m_quitButton, &QToolButton::clicked, this, [this] { m_model.quit(m_row.profile); });

    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(m_name);
    titles->addWidget(m_caption);

    auto* layout = new QHBoxLayout(this);
    // The badge widget keeps room for its running dot; the row's own spacing and inset count from the badge.
    const int badgeMargin = m_badge->margin();
    layout->setContentsMargins(8 - badgeMargin, 6 - badgeMargin, 8, 6 - badgeMargin);
    layout->setSpacing(0);
    layout->addWidget(m_badge, 0, Qt::AlignVCenter);
    layout->addSpacing(spacing - badgeMargin);
    layout->addLayout(titles, 1);
    layout->addSpacing(4);
    layout->addWidget(m_runningTag, 0, Qt::AlignVCenter);
    layout->addWidget(m_terminalButton, 0, Qt::AlignVCenter);
    layout->addWidget(m_quitButton, 0, Qt::AlignVCenter);
    // As tall as with its hover buttons shown, so hovering never changes the list's height: a row that grew under
    // the pointer made the list scroll, and the scroll bar then covered the rows' right ends.
    setMinimumHeight(sizeHint().height());
    setRow(row);
}

void MenuBarRowView::setRow(const MenuBarRow& row) {
    m_row = row;
    m_badge->setLook(BadgeLook::of(row.profile, badgeSize, row.running));
    m_name->setFullText(row.profile.name);
    m_caption->setFullText(row.caption);
    setAccessibleName(row.profile.name);
    showTrailing();
}

void MenuBarRowView::showTrailing() {
    m_terminalButton->setVisible(m_hover);
    m_quitButton->setVisible(m_hover && m_row.running);
    m_runningTag->setVisible(!m_hover && m_row.running);
    update();
}

void MenuBarRowView::paintEvent(QPaintEvent*) {
    if (!m_hover)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(painter, QRectF(rect()), cornerRadius, menu_bar_style::hoverFill(palette()));
}

void MenuBarRowView::enterEvent(QEnterEvent* event) {
    m_hover = true;
    showTrailing();
    QWidget::enterEvent(event);
}

void MenuBarRowView::leaveEvent(QEvent* event) {
    clearHover();
    QWidget::leaveEvent(event);
}

void MenuBarRowView::clearHover() {
    m_hover = false;
    m_pressed = false;
    showTrailing();
}

void MenuBarRowView::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void MenuBarRowView::mouseReleaseEvent(QMouseEvent* event) {
    // The buttons take their own clicks, so a click that reaches the row was outside them.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        m_model.open(m_row.profile);
}

} // namespace quorvel
