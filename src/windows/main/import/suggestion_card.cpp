/*
 * Shows the import suggestions as a floating card with a fixed header and one row for each visible
 * candidate. The controller owns the state: clicks on close, Copy and "Use in place" go to it, and
 * its suggestionsChanged signal comes back to rebuildRows, which either replaces the rows and
 * shows the card or hides it. The card therefore never hides itself on a click.
 */
#include "windows/main/import/suggestion_card.h"

#include "ui/badge/symbol_image.h"
#include "ui/cards/card_motion.h"
#include "ui/cards/floating_card.h"
#include "platform/one_line.h"
#include "ui/style/prominent_button.h"
#include "ui/style/window_style.h"
#include "windows/main/import/import_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using window_style::makeLabel;
using window_style::Tone;

// Shared by the card, its check mark and the Copy buttons, so that they match.
const QColor tint = QColor::fromRgbF(0.16f, 0.62f, 0.36f);

} // namespace

SuggestionCard::SuggestionCard(ImportController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller) {
    setObjectName(u"suggestionCard"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    setMaximumWidth(FloatingCard::maxCardWidth + 32);
    // Takes the width on offer up to the maximum above, but grows no taller than its content asks
    // for.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new FloatingCard(tint, this);
    outer->addWidget(card);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    const QFont symbolFont = window_style::title3(font());
    // Follows the height of the title font, so the check mark and the close button scale with the
    // text.
    const int symbolSide = QFontMetrics(symbolFont).height();
    auto* check = new QLabel(card);
    check->setPixmap(symbolIcon(u"checkmark.circle.fill"_s, symbolSide, tint).pixmap(symbolSide, symbolSide));
    header->addWidget(check, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makeLabel(u"Found existing Claude data"_s, window_style::headline(font()), Tone::primary, card));
    QLabel* explanation = makeLabel(u"Copy keeps your original untouched. Use in place adopts it as-is. Quit that "
                                    u"Claude first."_s,
                                    window_style::callout(font()), Tone::secondary, card);
    explanation->setWordWrap(true);
    texts->addWidget(explanation);
    // The stretch gives the texts all the spare width, which keeps the close button at the right
    // edge.
    header->addLayout(texts, 1);
    auto* close = new QToolButton(card);
    close->setObjectName(u"closeSuggestions"_s);
    close->setAutoRaise(true);
    close->setIcon(symbolIcon(u"xmark.circle.fill"_s, symbolSide, window_style::secondary(palette())));
    close->setIconSize(QSize(symbolSide, symbolSide));
    close->setToolTip(u"Close"_s);
    header->addWidget(close, 0, Qt::AlignTop);
    card->content()->addLayout(header);

    // Only this layout is emptied and refilled; the header above it stays for the life of the
    // card.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(8);
    card->content()->addLayout(m_rows);

    connect(close, &QToolButton::clicked, &m_controller, &ImportController::closeSuggestions);
    connect(&m_controller, &ImportController::suggestionsChanged, this, &SuggestionCard::rebuildRows);
    // The controller looked up its candidates before this connection existed, so the first rows
    // have to be fetched here.
    rebuildRows();
}

void SuggestionCard::rebuildRows() {
    // A card on its way out leaves with the rows it had.
    if (!m_controller.showsSuggestions()) {
        CardMotion::setShown(*this, false);
        return;
    }
    // takeAt hands over the layout item, which must be deleted by hand, but not the widget in it.
    // The row itself goes through deleteLater, because a rebuild can start inside the click of one
    // of its own buttons: an in-place import changes the profiles while that click is still being
    // handled.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* row = item->widget())
            row->deleteLater();
        delete item;
    }
    for (const ImportCandidate& candidate : m_controller.visibleCandidates()) {
        // Has no parent until addWidget below gives it one; it is not shown before that, so it
        // does not appear as a window.
        auto* row = new QWidget;
        row->setObjectName(u"candidateRow"_s);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(30, 0, 0, 0);
        rowLayout->setSpacing(8);
        auto* names = new QVBoxLayout;
        names->setSpacing(0);
        const std::optional<QString> address = m_controller.accountAddress(candidate);
        QFont first = window_style::callout(font());
        first.setWeight(QFont::Medium);
        names->addWidget(makeLabel(oneLine(address.value_or(candidate.name)), first, Tone::primary, row));
        // With a known address the row has two lines, the address and then the candidate's name;
        // without one the name has already taken the first line.
        if (address)
            names->addWidget(makeLabel(u"Claude “"_s + oneLine(candidate.name) + u"”"_s, window_style::caption(font()),
                                       Tone::secondary, row));
        rowLayout->addLayout(names, 1);

        auto* copy = new QPushButton(u"Copy"_s, row);
        copy->setObjectName(u"copyCandidate"_s);
        copy->setToolTip(u"Copy all data (chats, sessions, sign-in) into a new profile. The original is untouched."_s);
        setProminent(*copy, tint);
        auto* inPlace = new QPushButton(u"Use in place"_s, row);
        inPlace->setObjectName(u"useInPlace"_s);
        inPlace->setToolTip(u"Adopt the existing folder as-is. No copy, nothing moves."_s);
        rowLayout->addWidget(copy);
        rowLayout->addWidget(inPlace);
        // The candidate is copied into the lambda, since the list in this loop is a temporary. The
        // captured card outlives the button, which sits inside it.
        connect(copy, &QPushButton::clicked, &m_controller,
                [this, candidate] { m_controller.startImport(candidate, true); });
        connect(inPlace, &QPushButton::clicked, &m_controller,
                [this, candidate] { m_controller.startImport(candidate, false); });
        m_rows->addWidget(row);
    }
    // Repeated on each rebuild because the labels of the new rows did not exist before. The
    // constructor makes the FloatingCard ahead of the first rebuild, so the search finds it.
    findChild<FloatingCard*>()->keepTextsReadable();
    CardMotion::setShown(*this, true);
}

} // namespace quorvel
