/*
 * Builds the menu-bar window's content once, as a header, a scrolling list of profile rows and a
 * footer, then keeps it current from the model. The model's changed signal runs reload, which
 * reads everything again, reuses row widgets by profile id, fits the list to its rows and ends
 * with contentResized, when the new size is settled. Clicks go the other way: buttons and menu
 * entries call the model, and the new state shows here once changed comes back.
 */
#include "windows/menu_bar/menu_bar_view.h"

#include "ui/badge/symbol_image.h"
#include "ui/style/divider.h"
#include "ui/style/menu_bar_style.h"
#include "windows/menu_bar/footer_row.h"
#include "windows/menu_bar/menu_bar_model.h"
#include "windows/menu_bar/menu_bar_row.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace quorvel {
namespace {

constexpr int windowWidth = 320;

// The small green dot before the running count.
class CaptionDot final : public QWidget {
public:
    explicit CaptionDot(QWidget* parent) : QWidget(parent) { setFixedSize(6, 6); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen would add an outline to the circle, which already fills the whole 6 by 6 widget.
        painter.setPen(Qt::NoPen);
        painter.setBrush(menu_bar_style::runningGreen());
        painter.drawEllipse(QRectF(rect()));
    }
};

QPushButton* allButton(const QString& title, const QString& symbol, const QString& name, QWidget* parent) {
    auto* button =
        new QPushButton(symbolIcon(symbol, 12, parent->palette().color(QPalette::ButtonText)), title, parent);
    button->setObjectName(name);
    button->setIconSize(QSize(12, 12));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFont(menu_bar_style::scaled(parent->font(), 0.92));
    // An auto-default button inside a dialog can be pressed by Enter; opening or quitting all
    // profiles should take a deliberate press.
    button->setAutoDefault(false);
    return button;
}

FooterRow* footerRow(const QString& symbol, const QString& title, const QString& name, QWidget* parent) {
    auto* row = new FooterRow(symbol, title, parent);
    row->setObjectName(name);
    row->setAccessibleName(title);
    return row;
}

} // namespace

MenuBarView::MenuBarView(MenuBarModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("menuBarView"));
    // The width stays fixed, so reload only has to settle the height.
    setFixedWidth(windowWidth);

    m_list = new QScrollArea(this);
    m_list->setObjectName(QStringLiteral("profileList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->viewport()->setAutoFillBackground(false);
    m_listContent = new QWidget(m_list);
    m_listContent->setObjectName(QStringLiteral("profileListContent"));
    m_listContent->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(m_listContent);
    m_rowsLayout->setContentsMargins(6, 6, 6, 6);
    m_rowsLayout->setSpacing(2);
    m_emptyText = new QLabel(QStringLiteral("No profiles yet"), m_listContent);
    m_emptyText->setObjectName(QStringLiteral("emptyText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    QPalette emptyPalette = m_emptyText->palette();
    emptyPalette.setColor(QPalette::WindowText, menu_bar_style::secondary(palette()));
    m_emptyText->setPalette(emptyPalette);
    // The text sits in a wrapper that holds its 20-pixel margins, so hiding this one widget
    // removes both the text and the space around it.
    m_emptyInset = new QWidget(m_listContent);
    auto* inset = new QVBoxLayout(m_emptyInset);
    inset->setContentsMargins(20, 20, 20, 20);
    inset->addWidget(m_emptyText);
    m_rowsLayout->addWidget(m_emptyInset);
    m_list->setWidget(m_listContent);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(divider(this));
    layout->addWidget(m_list);
    layout->addWidget(divider(this));
    layout->addWidget(buildFooter());

    connect(&m_model, &MenuBarModel::changed, this, &MenuBarView::reload);
    // Comes last because reload touches the list, the header's count and the footer's buttons,
    // which must all exist by then. It also fills in what was built empty, such as the keep-awake
    // title.
    reload();
}

QWidget* MenuBarView::buildHeader() {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("header"));
    auto* name = new QLabel(QStringLiteral("Quorvel"), header);
    name->setObjectName(QStringLiteral("productName"));
    name->setFont(menu_bar_style::headline(font()));

    // Holds the dot and the text together, so that reload can hide both with one call when nothing
    // runs.
    m_runningCount = new QWidget(header);
    m_runningCount->setObjectName(QStringLiteral("runningCount"));
    auto* dot = new CaptionDot(m_runningCount);
    m_runningText = new QLabel(m_runningCount);
    m_runningText->setObjectName(QStringLiteral("runningCountText"));
    m_runningText->setFont(menu_bar_style::caption(font()));
    QPalette captionPalette = m_runningText->palette();
    captionPalette.setColor(QPalette::WindowText, menu_bar_style::secondary(palette()));
    m_runningText->setPalette(captionPalette);
    auto* countLayout = new QHBoxLayout(m_runningCount);
    countLayout->setContentsMargins(0, 0, 0, 0);
    countLayout->setSpacing(4);
    countLayout->addWidget(dot, 0, Qt::AlignVCenter);
    countLayout->addWidget(m_runningText, 0, Qt::AlignVCenter);

    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(8);
    row->addWidget(name, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_runningCount, 0, Qt::AlignVCenter);
    return header;
}

QWidget* MenuBarView::buildFooter() {
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("footer"));
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(2);

    auto* allRow = new QHBoxLayout;
    allRow->setContentsMargins(10, 8, 10, 6);
    allRow->setSpacing(6);
    m_openAll =
        allButton(QStringLiteral("Open All"), QStringLiteral("play.fill"), QStringLiteral("openAllButton"), footer);
    m_quitAll =
        allButton(QStringLiteral("Quit All"), QStringLiteral("stop.fill"), QStringLiteral("quitAllButton"), footer);
    connect(m_openAll, &QPushButton::clicked, &m_model, &MenuBarModel::openAll);
    connect(m_quitAll, &QPushButton::clicked, &m_model, &MenuBarModel::quitAll);
    // Equal stretch shares the row evenly: 320 less the margins of 10 on each side and the gap of
    // 6 leaves 294, or 147 for each button.
    allRow->addWidget(m_openAll, 1);
    allRow->addWidget(m_quitAll, 1);
    column->addLayout(allRow);

    // The title is left empty here because it depends on the keep-awake state; reload sets it, and
    // the accessible name with it.
    m_keepAwake = footerRow(QStringLiteral("bolt.fill"), QString(), QStringLiteral("keepAwakeButton"), footer);
    m_keepAwakeMenu = new QMenu(m_keepAwake);
    m_keepAwakeMenu->setObjectName(QStringLiteral("keepAwakeMenu"));
    // popup returns at once, where exec would block until the menu closes. The menu opens at the
    // row's lower edge, 6 pixels in, level with the left end of the row's highlight.
    connect(m_keepAwake, &FooterRow::clicked, this,
            [this] { m_keepAwakeMenu->popup(m_keepAwake->mapToGlobal(QPoint(6, m_keepAwake->height()))); });
    column->addWidget(m_keepAwake);

    auto* manage = footerRow(QStringLiteral("person.2"), QStringLiteral("Manage Profiles…"),
                             QStringLiteral("manageProfilesButton"), footer);
    auto* settings =
        footerRow(QStringLiteral("gearshape"), QStringLiteral("Settings…"), QStringLiteral("settingsButton"), footer);
    auto* quit =
        footerRow(QStringLiteral("power"), QStringLiteral("Quit Quorvel"), QStringLiteral("quitAppButton"), footer);
    connect(manage, &FooterRow::clicked, &m_model, &MenuBarModel::manageProfiles);
    connect(settings, &FooterRow::clicked, &m_model, &MenuBarModel::openSettings);
    connect(quit, &FooterRow::clicked, &m_model, &MenuBarModel::quitApp);
    column->addWidget(manage);
    column->addWidget(settings);
    column->addWidget(quit);
    return footer;
}

// Walks the layout and not m_rows, since a hash has no order and callers get the rows as
// displayed. The cast skips the empty-list wrapper, which stays in the same layout.
QList<MenuBarRowView*> MenuBarView::rowViews() const {
    QList<MenuBarRowView*> views;
    for (int index = 0; index < m_rowsLayout->count(); ++index)
        if (auto* view = qobject_cast<MenuBarRowView*>(m_rowsLayout->itemAt(index)->widget()))
            views.append(view);
    return views;
}

// Brings every changing part of the view in line with the model. The order matters: rows are
// settled first, then the list's height, then the view's own size, and only then is contentResized
// sent.
void MenuBarView::reload() {
    const QString count = m_model.runningCount();
    m_runningText->setText(count);
    m_runningCount->setVisible(!count.isEmpty());

    // Rows are kept by profile id, so a row under the pointer keeps its hover state through a change.
    const QList<MenuBarRow> rows = m_model.rows();
    QHash<QUuid, MenuBarRowView*> kept;
    for (const MenuBarRow& row : rows) {
        // take removes the entry, so whatever is still in m_rows after this loop belongs to
        // profiles that are gone.
        MenuBarRowView* view = m_rows.take(row.profile.id);
        if (view)
            view->setRow(row);
        else {
            view = new MenuBarRowView(m_model, row, m_listContent);
            // Shown now rather than when the loop next runs, so the list's height below counts it.
            view->show();
        }
        kept.insert(row.profile.id, view);
        // Every surviving row leaves the layout here and is added back below in the model's order.
        // If the rows were A, B and are now B, A, both are taken out and then appended as B, A.
        // For a new row this does nothing.
        m_rowsLayout->removeWidget(view);
    }
    // Deletion waits for the event loop, so a row whose own click led to this change is not
    // destroyed while its handler still runs.
    for (MenuBarRowView* gone : std::as_const(m_rows))
        gone->deleteLater();
    // The widgets still exist until then, so they must leave the layout now or the height measured
    // below would count them.
    for (MenuBarRowView* gone : std::as_const(m_rows))
        m_rowsLayout->removeWidget(gone);
    m_rows = kept;
    for (const MenuBarRow& row : rows)
        m_rowsLayout->addWidget(m_rows.value(row.profile.id));
    // Done before measuring: a hidden widget takes no room in the layout, so the height covers
    // either the rows or the empty text.
    m_emptyInset->setVisible(rows.isEmpty());

    // A scroll bar only while the rows do not fit: one left over from a taller moment would cover their right ends.
    const int contentHeight = m_listContent->sizeHint().height();
    m_list->setVerticalScrollBarPolicy(contentHeight > maxListHeight ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Up to maxListHeight the list is exactly as tall as its content; beyond that it stays at the
    // limit and scrolls.
    m_list->setFixedHeight(std::min(contentHeight, maxListHeight));
    // Needs the list's new fixed height, from which the view's own height follows.
    adjustSize();

    m_openAll->setEnabled(m_model.openAllEnabled());
    m_quitAll->setEnabled(m_model.quitAllEnabled());
    m_keepAwake->setText(m_model.keepAwakeTitle());
    m_keepAwake->setAccessibleName(m_model.keepAwakeTitle());
    // With no tint, FooterRow draws the symbol in the secondary colour.
    m_keepAwake->setTint(m_model.keepAwakeOn() ? std::optional(menu_bar_style::keepAwakeYellow()) : std::nullopt);
    m_keepAwake->updateGeometry();
    rebuildKeepAwakeMenu();
    emit contentResized();
}

// A window that hides under the pointer gets no leave event, so what was under it would still look hovered when the
// window shows again, beside whatever the pointer is over by then.
void MenuBarView::hideEvent(QHideEvent* event) {
    for (MenuBarRowView* row : std::as_const(m_rows))
        row->clearHover();
    // The search goes down through nested children, so it finds the rows inside the footer widget
    // without the view keeping a list of them.
    for (FooterRow* entry : findChildren<FooterRow*>())
        entry->clearHover();
    QWidget::hideEvent(event);
}

void MenuBarView::rebuildKeepAwakeMenu() {
    // Rebuilt in full because the set of entries varies: "Turn Off" is there only while keep-awake
    // is on. clear also deletes the old actions, which the menu owns.
    m_keepAwakeMenu->clear();
    // The choice is captured by value, since the list it comes from is gone once this loop ends,
    // long before an entry is picked.
    for (const KeepAwakeChoice& choice : m_model.keepAwakeChoices())
        m_keepAwakeMenu->addAction(choice.title, this, [this, choice] { m_model.choose(choice); });
}

} // namespace quorvel
