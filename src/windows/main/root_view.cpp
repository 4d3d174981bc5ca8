/*
 * Builds the main window's content and keeps it in step with the models behind it. Selection and
 * store changes lead to showDetail, which keeps or swaps the page, while the show-new flag and the
 * edit request open at most one sheet each. Changes to the window's size, the splitter or the
 * cards end in placeBottomStack, which lays the cards over the bottom edge and reserves room for
 * them in the page and the sidebar.
 */
#include "windows/main/root_view.h"

#include "profiles/profile_store.h"
#include "ui/cards/floating_card.h"
#include "ui/requests/ui_requests.h"
#include "windows/main/banner/compat_banner.h"
#include "windows/main/banner/compat_banner_model.h"
#include "windows/main/empty_detail.h"
#include "windows/main/notice_board.h"
#include "windows/main/notice_capsule.h"
#include "windows/main/notice_timeline.h"
#include "windows/main/root_model.h"
#include "windows/main/sheets/edit_profile_model.h"
#include "windows/main/sheets/edit_profile_sheet.h"
#include "windows/main/sheets/new_profile_model.h"
#include "windows/main/sheets/new_profile_sheet.h"
#include "windows/main/sidebar_model.h"

#include <QHideEvent>
#include <QListView>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorvel {

using namespace Qt::StringLiterals;

// The initialisers read m_services, not the parameter, which has been moved from by then. This
// relies on the header declaring m_services and m_parts before the models, and the models before
// the widgets that refer to them.
RootView::RootView(RootViewServices services, RootViewParts parts, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_parts(std::move(parts)),
      m_root(std::make_unique<RootModel>(
          RootModel::Services{m_services.store, m_services.runner, m_services.requests, m_services.openInTerminal})),
      m_rows(std::make_unique<SidebarModel>(m_services.store, m_services.runner, m_services.emails)),
      m_timeline(std::make_unique<NoticeTimeline>(m_services.notices, m_services.timers)),
      m_compat(std::make_unique<CompatBannerModel>(CompatBannerModel::Services{
          m_services.defaults, m_services.timers, m_services.desktop, m_services.installedClaudeVersion})),
      m_sidebar(new Sidebar(*m_root, *m_rows, m_services.openSettings)), m_split(new QSplitter(this)),
      m_detail(new QStackedWidget), m_empty(new EmptyDetail(*m_root)), m_bottomStack(new QWidget(this)) {
    setObjectName(u"rootView"_s);
    setMinimumSize(760, 540);
    resize(980, 640);

    if (m_parts.moreAddEntries)
        m_sidebar->setMoreAddEntries([this](QMenu& menu) { m_parts.moreAddEntries(menu, *m_root); });
    m_detail->setObjectName(u"detail"_s);
    m_detail->addWidget(m_empty);
    m_split->setObjectName(u"split"_s);
    m_split->setChildrenCollapsible(false);
    m_split->addWidget(m_sidebar);
    m_split->addWidget(m_detail);
    // Only the detail column, at index 1, is given a stretch factor, so it takes the extra width
    // when the window grows. The starting sizes of 230 and 750 add up to the initial width of 980.
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({230, 750});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_split);

    // The cards float over the split view's bottom edge, in a fixed order.
    m_bottomStack->setObjectName(u"bottomStack"_s);
    m_bottomStack->setAttribute(Qt::WA_TranslucentBackground);
    auto* cards = new QVBoxLayout(m_bottomStack);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(8);
    cards->addWidget(new CompatBanner(*m_compat, m_bottomStack));
    // A missing builder is skipped and the others keep their order. The layout makes m_bottomStack
    // the parent of the released widget, which then owns it.
    for (const RootViewParts::Card& card : {m_parts.importCard, m_parts.progressCard}) {
        if (card)
            cards->addWidget(card(*m_root).release());
    }
    m_capsule = new NoticeCapsule(*m_timeline, m_bottomStack);
    cards->addWidget(m_capsule);
    // Runs after the last card is added, as the filter reaches only the children present now. A
    // card added later would not trigger a new placement.
    for (QWidget* card : m_bottomStack->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        card->installEventFilter(this);

    connect(m_split, &QSplitter::splitterMoved, this, &RootView::placeBottomStack);
    connect(m_root.get(), &RootModel::selectionChanged, this, &RootView::showDetail);
    connect(&m_services.store, &ProfileStore::profilesChanged, this, &RootView::showDetail);
    connect(m_root.get(), &RootModel::showNewChanged, this, &RootView::followShowNew);
    connect(&m_services.requests, &UIRequests::editIDChanged, this, &RootView::followEditRequest);
    // The signals report only later changes, so the first state is set by hand.
    showDetail();
    placeBottomStack();
}

RootView::~RootView() {
    // A notice on screen while the window goes is cleared with it.
    m_timeline->setOnScreen(false);
}

// Runs on every show, also when a minimised window is restored. The edit request is looked at
// again here because followEditRequest ignores one that arrives while the window is hidden.
void RootView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_root->loadCandidates();
    m_timeline->setOnScreen(true);
    placeBottomStack();
    followEditRequest();
}

void RootView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A minimised window stays on screen as far as its notices go; a closed one does not.
    if (!event->spontaneous())
        m_timeline->setOnScreen(false);
}

void RootView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBottomStack();
}

// The filter sees the event before the card handles it, so the placement is queued until the card
// has settled. The event itself is passed on.
bool RootView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &RootView::placeBottomStack, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void RootView::placeBottomStack() {
    QLayout* cards = m_bottomStack->layout();
    const QList<QWidget*> all = m_bottomStack->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    const bool anyShown =
        std::any_of(all.begin(), all.end(), [this](QWidget* card) { return card->isVisibleTo(m_bottomStack); });
    const int width = std::min(this->width(), FloatingCard::maxCardWidth + 32);
    // With no card shown the stack collapses to nothing. Otherwise wrapped text may need more
    // lines at a smaller width, so a layout that supports it is asked for its height at exactly
    // this width.
    const int height = !anyShown                    ? 0
                       : cards->hasHeightForWidth() ? cards->totalHeightForWidth(width)
                                                    : cards->totalSizeHint().height();
    // Centred and flush with the bottom: in a window 640 high, a stack of 100 starts at 540.
    m_bottomStack->setGeometry((this->width() - width) / 2, this->height() - height, width, height);
    // Positions the cards at once; the geometries read further down would otherwise be those of
    // the previous layout.
    cards->activate();
    // The cards lie over the page, which keeps the whole height of the window: what it scrolls gets room below its
    // last controls as tall as the cards, so that they can be scrolled out from under them. A page that scrolls
    // nothing ends where the cards begin. So does the sidebar where the cards reach over it, in a narrow window.
    if (m_page) {
        auto* scroll = m_page->findChild<QScrollArea*>();
        if (scroll && scroll->widget())
            scroll->widget()->setContentsMargins(0, 0, 0, height);
        else
            m_page->setContentsMargins(0, 0, 0, height);
    }
    // Only the cards drawn over the sidebar count, from the highest of them down: the stack is as wide as the widest
    // card could be, and the notice's capsule only as wide as its words.
    const int sidebarRight = m_sidebar->mapTo(this, QPoint(m_sidebar->width(), 0)).x();
    int coveredFrom = this->height();
    QRegion shown;
    for (QWidget* card : all) {
        if (!card->isVisibleTo(m_bottomStack))
            continue;
        shown += card->geometry();
        // The capsule reports its drawn shape in its own coordinates, so its position is added to
        // compare it with the other cards in the stack's coordinates.
        const QRect drawn = card == m_capsule ? m_capsule->capsuleGeometry().translated(card->pos()) : card->geometry();
        if (m_bottomStack->x() + drawn.left() < sidebarRight)
            coveredFrom = std::min(coveredFrom, m_bottomStack->y() + drawn.top());
    }
    // When no card reaches over the sidebar, coveredFrom is still the full height and the margin
    // is 0. With a height of 640 and the highest covering card starting at 560, the margin is 80.
    m_sidebar->setContentsMargins(0, 0, 0, this->height() - coveredFrom);
    // Clicks between and beside the cards reach the window below.
    if (shown.isEmpty())
        m_bottomStack->clearMask();
    else
        m_bottomStack->setMask(shown);
    m_bottomStack->raise();
}

// Pages are matched by id, so a store change that merely edits the selected profile keeps its page
// and what the user was doing there. Another id builds a new page, and no profile at all leads to
// the empty state.
void RootView::showDetail() {
    m_empty->follow();
    const auto profile = m_root->selectedProfile();
    if (!profile) {
        m_detail->setCurrentWidget(m_empty);
        if (m_page) {
            // Deleted later, not at once: the page may itself have caused this call through
            // onGone, which clears the selection, and its code is then still running.
            m_page->deleteLater();
            m_page = nullptr;
            m_pageID.reset();
        }
        return;
    }
    if (m_page && m_pageID == profile->id) {
        m_detail->setCurrentWidget(m_page);
        return;
    }
    if (m_page)
        m_page->deleteLater();
    const QUuid id = profile->id;
    // The page may hold this callback longer than the model lives; the QPointer turns null then
    // and the call does nothing.
    auto onGone = [root = QPointer<RootModel>(m_root.get())] {
        if (root)
            root->profileGone();
    };
    std::unique_ptr<QWidget> page = m_parts.page ? m_parts.page(id, onGone) : std::make_unique<QWidget>();
    m_page = page.release();
    m_pageID = id;
    m_detail->addWidget(m_page);
    m_detail->setCurrentWidget(m_page);
    // A new page has no room reserved for the cards yet, and selecting it need not cause a resize
    // that would do so.
    placeBottomStack();
}

void RootView::followShowNew() {
    // Only raising the flag acts. Lowering it does not close an open sheet; the sheet lowers it
    // itself when it finishes.
    if (!m_root->showNew() || m_newSheet)
        return;
    auto* model = new NewProfileModel({m_services.store, m_services.data, m_services.syncShellWrappers},
                                      [this](const Profile& profile) { m_root->profileCreated(profile); });
    auto* sheet = new NewProfileSheet(*model, this);
    // The sheet needs the model at construction, so the model is handed over afterwards. Deleting
    // the sheet on close then frees both.
    model->setParent(sheet);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_newSheet = sheet;
    connect(sheet, &QDialog::finished, this, [this] {
        // Cleared before the flag is lowered, so that a listener raising the flag again can open a
        // new sheet.
        m_newSheet = nullptr;
        m_root->setShowNew(false);
    });
    sheet->open();
}

void RootView::followEditRequest() {
    const auto id = m_services.requests.editID();
    // An edit request that cannot be served now stays set, and showEvent tries it again once the
    // window is shown.
    if (!id || m_editSheet || !isVisible())
        return;
    auto* model = new EditProfileModel(EditProfileModel::Services{m_services.store, m_services.runner,
                                                                  m_services.syncShellWrappers, m_services.applyEdits},
                                       *id);
    auto* sheet = new EditProfileSheet(*model, this);
    model->setParent(sheet);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_editSheet = sheet;
    connect(sheet, &QDialog::finished, this, [this] {
        m_editSheet = nullptr;
        // However it closes; a request made meanwhile opens the next sheet.
        m_services.requests.setEditID(std::nullopt);
    });
    sheet->open();
}

} // namespace quorvel
