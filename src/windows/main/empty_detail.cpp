/*
 * Builds the centred column shown while no profile is selected: a symbol, a title, a short
 * explanation and a button. The widget holds no state beyond the title label. Its wording comes
 * from RootModel, and a click goes back there as setShowNew(true). The title changes only when
 * follow() runs, so the owner must call it after the model's title may have changed.
 */
#include "windows/main/empty_detail.h"

#include "ui/badge/symbol_image.h"
#include "ui/style/prominent_button.h"
#include "ui/style/window_style.h"
#include "windows/main/root_model.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

using namespace Qt::StringLiterals;
using window_style::Tone;

EmptyDetail::EmptyDetail(RootModel& root, QWidget* parent)
    : QWidget(parent), m_root(root),
      m_title(window_style::makeLabel(QString(), window_style::title2(font()), Tone::primary, this)) {
    setObjectName(u"emptyDetail"_s);
    auto* symbol = new QLabel(this);
    const int side = 64;
    symbol->setPixmap(symbolIcon(u"person.2.circle"_s, side, window_style::secondary(palette())).pixmap(side, side));
    m_title->setObjectName(u"emptyTitle"_s);
    auto* text = window_style::makeLabel(
        u"Each profile is a completely separate Claude — sign-in, chats, agents, memory and storage."_s, font(),
        Tone::secondary, this);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    // A box layout asks a wrapped label its height for the column's width, not for the label's own; so the label
    // takes the height of its lines at 360 itself.
    text->setFixedSize(360, text->heightForWidth(360));
    auto* button = new QPushButton(u"New Profile"_s, this);
    button->setObjectName(u"emptyNewProfile"_s);
    button->setFont(window_style::headline(font()));
    setProminent(*button, palette().color(QPalette::Highlight));
    button->setMinimumHeight(32);
    button->setMinimumWidth(140);
    // The button is a child of this widget, so the captured pointer cannot outlive its target;
    // with m_root as the context, the connection also ends if the model goes first.
    connect(button, &QPushButton::clicked, &m_root, [this] { m_root.setShowNew(true); });

    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->setContentsMargins(16, 16, 16, 16);
    // The equal stretches here and after the button keep the group vertically centred.
    column->addStretch();
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch();
    // The title label was created empty and gets its first text here.
    follow();
}

void EmptyDetail::follow() {
    m_title->setText(m_root.emptyTitle());
}

} // namespace quorvel
