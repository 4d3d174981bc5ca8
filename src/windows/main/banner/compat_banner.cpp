/*
 * Builds a warning card and keeps it in step with its model. The constructor creates the texts and
 * all three buttons once; follow then fills in the texts and picks the buttons each time the model
 * reports a change. Clicks go back to the model, and a dismissal returns as bannerChanged, which
 * hides the card. The widget keeps no banner state of its own, so the model must outlive its use
 * here.
 */
#include "windows/main/banner/compat_banner.h"

#include "ui/badge/symbol_image.h"
#include "ui/cards/card_motion.h"
#include "ui/cards/floating_card.h"
#include "ui/style/prominent_button.h"
#include "ui/style/window_style.h"
#include "windows/main/banner/compat_banner_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using window_style::Tone;

QPushButton* button(const QString& text, const QString& name, bool prominent, QWidget* parent) {
    auto* made = new QPushButton(text, parent);
    made->setObjectName(name);
    // Inside a dialog, an auto-default button could be pressed by the Enter key; these answer only
    // when chosen.
    made->setAutoDefault(false);
    if (prominent) {
        setProminent(*made, CompatBanner::tint());
        made->setFont(window_style::headline(made->font()));
    }
    return made;
}

} // namespace

QColor CompatBanner::tint() {
    // White on this orange reaches only about 3:1, so setProminent gives the buttons a darker fill
    // than the tint that the card and symbol receive.
    return QColor::fromRgbF(0.86f, 0.5f, 0.08f);
}

CompatBanner::CompatBanner(CompatBannerModel& model, QWidget* parent)
    : QWidget(parent), m_model(model),
      m_title(window_style::makeLabel(QString(), window_style::headline(font()), Tone::primary, this)),
      m_body(window_style::makeLabel(QString(), window_style::callout(font()), Tone::secondary, this)),
      m_footer(window_style::makeLabel(QString(), window_style::caption(font()), Tone::secondary, this)),
      m_getLatest(button(u"Get the Latest Claude"_s, u"getLatestClaude"_s, true, this)),
      m_dismiss(button(u"Dismiss"_s, u"dismissCompat"_s, false, this)),
      m_understand(button(u"I understand"_s, u"understandCompat"_s, true, this)) {
    setObjectName(u"compatBanner"_s);
    auto* card = new FloatingCard(tint(), this);

    auto* symbol = new QLabel(card);
    // The symbol is as tall as a line of title3 text, so it grows with the application's font.
    const int side = QFontMetrics(window_style::title3(font())).height();
    symbol->setPixmap(symbolIcon(u"exclamationmark.triangle.fill"_s, side, tint()).pixmap(side, side));
    symbol->setAlignment(Qt::AlignTop);
    m_title->setObjectName(u"compatTitle"_s);
    m_title->setWordWrap(true);
    m_body->setObjectName(u"compatBody"_s);
    m_body->setWordWrap(true);
    m_footer->setObjectName(u"compatFooter"_s);
    m_footer->setWordWrap(true);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(m_title);
    texts->addWidget(m_body);
    texts->addWidget(m_footer);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(symbol, 0, Qt::AlignTop);
    top->addLayout(texts, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_getLatest);
    buttons->addWidget(m_dismiss);
    buttons->addWidget(m_understand);
    card->content()->addLayout(top);
    card->content()->addLayout(buttons);
    card->keepTextsReadable();

    connect(m_getLatest, &QPushButton::clicked, &m_model, &CompatBannerModel::openDownloadPage);
    // Asks the model for the banner at the moment of the click, since the version may have changed
    // after the button was made. With no banner left, as when the card is already on its way out,
    // the click does nothing. Both dismissing buttons share this; they differ only in their
    // wording.
    const auto dismissShown = [this] {
        if (const auto banner = m_model.banner())
            m_model.dismiss(banner->key);
    };
    connect(m_dismiss, &QPushButton::clicked, &m_model, dismissShown);
    connect(m_understand, &QPushButton::clicked, &m_model, dismissShown);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);

    connect(&m_model, &CompatBannerModel::bannerChanged, this, &CompatBanner::follow);
    // The signal tells of changes only, so a banner the model already has must be fetched once
    // here.
    follow();
}

void CompatBanner::follow() {
    const auto banner = m_model.banner();
    // Runs before the early return, so the card is told to hide even when there is nothing to fill
    // in.
    CardMotion::setShown(*this, banner.has_value());
    // A banner on its way out keeps its texts.
    if (!banner)
        return;
    m_title->setText(banner->title);
    m_body->setText(banner->body);
    m_footer->setText(banner->footer);
    // An older version offers the download and a plain dismissal; a newer one offers only the
    // acknowledgement. A hidden button takes no room in the row.
    m_getLatest->setVisible(banner->older);
    m_dismiss->setVisible(banner->older);
    m_understand->setVisible(!banner->older);
}

} // namespace quorvel
