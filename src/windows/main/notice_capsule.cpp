/*
 * Shows the timeline's current text on a rounded panel and hides when that text is empty. The text
 * comes in one way only: the timeline signals a change and follow() updates label, width and
 * visibility. "Dismiss" does not hide anything itself; it asks the timeline to clear the notice,
 * and the capsule hides when that change comes back through the signal. The panel is painted by
 * this widget, behind the child that holds the label and the button.
 */
#include "windows/main/notice_capsule.h"

#include "platform/one_line.h"
#include "ui/style/rounded_card.h"
#include "ui/style/window_style.h"
#include "windows/main/notice_timeline.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

constexpr int padding = 10;
constexpr int bottomMargin = 12;
constexpr int maxTextWidth = 520;

} // namespace

NoticeCapsule::NoticeCapsule(NoticeTimeline& timeline, QWidget* parent)
    : QWidget(parent), m_timeline(timeline), m_pill(new QWidget(this)), m_text(new QLabel(m_pill)) {
    setObjectName(u"noticeCapsule"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    m_text->setObjectName(u"noticeText"_s);
    m_text->setFont(window_style::callout(font()));
    // Notices can quote names and paths; as plain text, markup characters in them are shown and
    // not interpreted.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* dismiss = new QPushButton(u"Dismiss"_s, m_pill);
    dismiss->setObjectName(u"noticeDismiss"_s);
    dismiss->setFont(window_style::caption(font()));
    dismiss->setAutoDefault(false);
    connect(dismiss, &QPushButton::clicked, &m_timeline, &NoticeTimeline::dismiss);

    auto* row = new QHBoxLayout(m_pill);
    row->setContentsMargins(padding + 6, padding, padding, padding);
    row->setSpacing(10);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    row->addWidget(dismiss, 0, Qt::AlignVCenter);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 0, 16, bottomMargin);
    outer->addStretch();
    outer->addWidget(m_pill);
    outer->addStretch();
    // With the text at its 520 pixels, the row's margins (16 and 10) and its spacing (10) leave 84
    // of these 640 for the button.
    m_pill->setMaximumWidth(640);

    connect(&m_timeline, &NoticeTimeline::shownTextChanged, this, &NoticeCapsule::follow);
    // A notice shown before this object existed sends no further signal, so the state is taken
    // once here; without a notice this hides the capsule.
    follow();
}

QRect NoticeCapsule::capsuleGeometry() const {
    return m_pill->geometry();
}

void NoticeCapsule::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The one-pixel rim is centred on the path, so half a pixel of inset keeps it inside the
    // panel's geometry.
    const QRectF pill = QRectF(m_pill->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A height of 36 gives fully round ends with radius 18; at 60 the radius stops at 22, so a
    // wrapped notice keeps straight sides.
    const qreal radius = std::min(pill.height() / 2, 22.0);
    const QPainterPath shape = roundedRect(pill, radius);
    // A frosted panel: the window's colour, nearly opaque, with a faint rim.
    QColor fill = palette().color(QPalette::Window).lighter(104);
    fill.setAlphaF(0.96f);
    painter.fillPath(shape, fill);
    QColor rim = palette().color(QPalette::WindowText);
    rim.setAlphaF(0.18f);
    painter.strokePath(shape, QPen(rim, 1));
}

void NoticeCapsule::follow() {
    // A notice is one line of words; a name it quotes wraps with them, never at a break of its own.
    const QString text = oneLine(m_timeline.shownText());
    m_text->setText(text);
    // One line while it fits; a long notice wraps inside the capsule's widest size.
    const int oneLine = QFontMetrics(m_text->font()).horizontalAdvance(text) + 2;
    // A wrapping label may settle for less width than its text needs. A text 300 pixels wide asks
    // for 302 and stays on one line; one of 900 asks for 520 and wraps.
    m_text->setMinimumWidth(std::min(oneLine, maxTextWidth));
    setVisible(!text.isEmpty());
}

} // namespace quorvel
