/*
 * Draws a small floating card that follows a CopyProgress object. Changes of title, done or total
 * all lead to refresh(), which sets visibility, title, bar and caption together from the current
 * values, so the parts never show different moments. The card paints its own shadow and
 * background, because the widget itself is translucent and larger than the card it shows.
 */
#include "windows/main/import/copy_progress_card.h"

#include "platform/number_format.h"
#include "profiles/data/copy_progress.h"
#include "ui/style/elided_label.h"
#include "ui/style/rounded_card.h"
#include "ui/style/window_style.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// Width of the painted card alone; the widget adds 6 on each side for the shadow and is 332 wide.
constexpr int cardWidth = 320;
constexpr int padding = 12;
constexpr qreal cornerRadius = 12;
// Room around the card for its shadow: 6 points of blur, 2 down, and the 12 points the stack keeps below.
constexpr int shadowSide = 6;
constexpr int shadowBelow = 12;

} // namespace

QString copyProgressCaption(const CopyProgress& progress) {
    const std::optional<double> fraction = progress.fraction();
    if (!fraction)
        return u"Measuring…"_s;
    // Truncates instead of rounding: a fraction of 0.999 gives 99, where rounding would give 100.
    const int percent = int(std::trunc(*fraction * 100));
    // The two-argument arg() fills %1 and %2 in one pass, and the next call takes the lowest
    // marker left, %3. The last percent sign stays as text.
    return u"%1 of %2 · %3%"_s.arg(format::byteCount(progress.done()), format::byteCount(progress.total()))
        .arg(percent);
}

CopyProgressCard::CopyProgressCard(CopyProgress& progress, QWidget* parent)
    : QWidget(parent), m_progress(progress), m_title(new ElidedLabel(this)), m_bar(new QProgressBar(this)),
      m_caption(new QLabel(this)) {
    setObjectName(u"copyProgressCard"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(cardWidth + 2 * shadowSide);

    auto* layout = new QVBoxLayout(this);
    // The content starts 18 from the left, top and right edges and ends 24 above the bottom, which
    // is 12 inside the painted card on each side.
    layout->setContentsMargins(shadowSide + padding, shadowSide + padding, shadowSide + padding, shadowBelow + padding);
    layout->setSpacing(6);

    m_title->setObjectName(u"copyTitle"_s);
    QFont bold = window_style::callout(font());
    bold.setBold(true);
    m_title->setFont(bold);
    m_bar->setObjectName(u"copyBar"_s);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    m_caption->setObjectName(u"copyCaption"_s);
    m_caption->setFont(window_style::caption(font()));
    auto* footer = new QLabel(u"Keep Quorvel open. Your original is not being changed."_s, this);
    footer->setObjectName(u"copyFooter"_s);
    footer->setFont(menu_bar_style::caption2(font()));
    window_style::setSecondary(m_caption);
    window_style::setSecondary(footer);
    layout->addWidget(m_title);
    layout->addWidget(m_bar);
    layout->addWidget(m_caption);
    layout->addWidget(footer);

    // Visibility is decided in refresh() as well, so the card appears or goes when one of these
    // three signals arrives.
    connect(&m_progress, &CopyProgress::titleChanged, this, &CopyProgressCard::refresh);
    connect(&m_progress, &CopyProgress::doneChanged, this, &CopyProgressCard::refresh);
    connect(&m_progress, &CopyProgress::totalChanged, this, &CopyProgressCard::refresh);
    refresh();
}

void CopyProgressCard::refresh() {
    setVisible(m_progress.isCopying());
    m_title->setFullText(m_progress.title() + u"…"_s);
    if (const std::optional<double> fraction = m_progress.fraction()) {
        // Set on each refresh, since an earlier unknown total may have left the range at 0 to 0.
        // In thousandths, a fraction of 0.25 becomes 250.
        m_bar->setRange(0, 1000);
        m_bar->setValue(int(*fraction * 1000));
    } else {
        // An empty range makes the bar run without a position.
        m_bar->setRange(0, 0);
    }
    m_caption->setText(copyProgressCaption(m_progress));
    update();
}

void CopyProgressCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Must match the layout margins: with a widget height of 110 the card is 92 high, from 6 to
    // 98.
    const QRectF card(shadowSide, shadowSide, cardWidth, height() - shadowSide - shadowBelow);
    // A soft shadow, 2 points down: rings that fade outwards, black at 33 % where they all overlap.
    paintCardShadow(painter, card, cornerRadius, shadowSide, 2, 0.33);
    QColor material = palette().color(QPalette::Window);
    material.setAlphaF(0.96f);
    fillRoundedRect(painter, card, cornerRadius, material);
}

} // namespace quorvel
