/*
 * Builds the sidebar column and keeps the list's highlighted row in step with the root model's
 * selected profile. A click runs through the selection model to takeSelection(), which sets the
 * root's selection; a change in the root, a reset or a moved row runs to showSelection(), which
 * sets the row. m_showingSelection keeps the second path from feeding the first. Both menus are
 * filled on demand, so their entries match the moment of opening. An event filter on the list's
 * viewport holds back clicks that must not change the selection.
 */
#include "windows/main/sidebar.h"

#include "ui/badge/symbol_image.h"
#include "ui/style/action_text.h"
#include "ui/style/menu_tool_button.h"
#include "ui/style/text_colours.h"
#include "ui/style/window_style.h"
#include "windows/main/root_model.h"
#include "windows/main/sidebar_model.h"
#include "windows/main/sidebar_row_delegate.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    // A plain line frame is painted in the palette's WindowText colour, so tinting that entry
    // tints the line; lighter(160) makes the secondary colour 60 percent brighter.
    palette.setColor(QPalette::WindowText, window_style::secondary(palette).lighter(160));
    line->setPalette(palette);
    return line;
}

} // namespace

Sidebar::Sidebar(RootModel& root, SidebarModel& rows, std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent), m_root(root), m_rows(rows), m_list(new QListView(this)), m_addButton(new MenuToolButton(this)) {
    setObjectName(u"sidebar"_s);
    const QColor secondary = window_style::secondary(palette());

    m_addButton->setObjectName(u"addMenuButton"_s);
    m_addButton->setText(u"Add"_s);
    m_addButton->setToolTip(u"Add"_s);
    m_addButton->setIcon(symbolIcon(u"plus"_s, 16, palette().color(QPalette::WindowText)));
    m_addButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_addButton->setAutoRaise(true);
    auto* addMenu = new QMenu(m_addButton);
    // Filled at each opening, not once, so entries set later through setMoreAddEntries() appear
    // too.
    connect(addMenu, &QMenu::aboutToShow, this, [this, addMenu] { fillAddMenu(*addMenu); });
    m_addButton->setMenu(addMenu);

    m_list->setObjectName(u"profileList"_s);
    m_list->setModel(&m_rows);
    m_list->setItemDelegate(new SidebarRowDelegate(m_rows, m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setDragEnabled(true);
    m_list->setDropIndicatorShown(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_list, &QListView::customContextMenuRequested, this, &Sidebar::showRowMenu);
    // Mouse events of a scroll area arrive at its viewport, so a filter on the list itself would
    // not see these clicks.
    m_list->viewport()->installEventFilter(this);
    // setModel() gives the list a new selection model, so these two connections must come after
    // it.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, &Sidebar::takeSelection);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &Sidebar::takeSelection);
    // A reset drops the list's selection; the root still knows the selected profile, so the
    // highlight is put back from there.
    connect(&m_rows, &QAbstractItemModel::modelReset, this, &Sidebar::showSelection);
    connect(&m_rows, &QAbstractItemModel::rowsMoved, this, &Sidebar::showSelection);
    connect(&m_root, &RootModel::selectionChanged, this, &Sidebar::showSelection);

    auto* settings = new QToolButton(this);
    settings->setObjectName(u"settingsButton"_s);
    settings->setText(u"Settings"_s);
    // The settings shortcut of this platform's apps, which the tooltip names.
    const QKeySequence settingsKeys(Qt::CTRL | Qt::Key_Comma);
    settings->setToolTip(u"Settings (%1)"_s.arg(settingsKeys.toString(QKeySequence::PortableText)));
    settings->setIcon(symbolIcon(u"gearshape"_s, 14, secondary));
    settings->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    settings->setAutoRaise(true);
    QPalette settingsPalette = settings->palette();
    settingsPalette.setColor(QPalette::ButtonText, secondary);
    settings->setPalette(settingsPalette);
    connect(settings, &QToolButton::clicked, this, [openSettings = std::move(openSettings)] {
        if (openSettings)
            openSettings();
    });
    auto* settingsShortcut = new QShortcut(settingsKeys, this);
    settingsShortcut->setContext(Qt::WindowShortcut);
    // The shortcut clicks the button, so both ways run the same handler, which does nothing when
    // openSettings is empty.
    connect(settingsShortcut, &QShortcut::activated, settings, &QToolButton::click);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 6, 8, 6);
    header->addStretch();
    header->addWidget(m_addButton);

    auto* footer = new QWidget(this);
    footer->setObjectName(u"sidebarFooter"_s);
    footer->setAutoFillBackground(true);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(12, 8, 12, 8);
    footerRow->addWidget(settings);
    footerRow->addStretch();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(m_list, 1);
    column->addWidget(divider(this));
    column->addWidget(footer);
    setMinimumWidth(200);

    // The root may hold a selection from before the connections were made.
    showSelection();
}

void Sidebar::fillAddMenu(QMenu& menu) {
    // clear() deletes the actions of the last opening, and their connections go with them.
    menu.clear();
    QAction* newProfile = menu.addAction(u"New Profile…"_s);
    newProfile->setObjectName(u"newProfileAction"_s);
    connect(newProfile, &QAction::triggered, &m_root, [this] { m_root.setShowNew(true); });
    if (m_moreAddEntries)
        m_moreAddEntries(menu);
}

// Builds the menu without a parent, so the caller owns it. An entry with an empty title becomes a
// separator. The actions' connections use the menu as context and end with it.
std::unique_ptr<QMenu> Sidebar::rowMenu(int row) {
    auto menu = std::make_unique<QMenu>();
    for (const RowAction& entry : m_root.rowActions(m_rows.profileAt(row))) {
        if (entry.title.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(actionText(entry.title));
        if (entry.destructive)
            action->setIcon(symbolIcon(u"trash"_s, 14, text_colours::errorRed()));
        connect(action, &QAction::triggered, menu.get(), entry.run);
    }
    return menu;
}

void Sidebar::showRowMenu(const QPoint& position) {
    const QModelIndex index = m_list->indexAt(position);
    if (!index.isValid())
        return;
    // exec() returns only when the menu has closed, so the menu lives long enough for the chosen
    // action to run.
    std::unique_ptr<QMenu> menu = rowMenu(index.row());
    menu->exec(m_list->viewport()->mapToGlobal(position));
}

bool Sidebar::eventFilter(QObject* watched, QEvent* event) {
    // The list would make a right-clicked row current and selected, which changed the page although no entry of the
    // row's menu was chosen. The menu still opens: it comes from the context-menu event that follows the press.
    // A click on the blank space below the rows would clear the highlight while the page stays: the selection is
    // kept, as in any source list.
    if (watched == m_list->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A release never counts as blank: after a press on a row, a left release below the
            // last row must still reach the list, so that it can end the press. For the right
            // button, press and release are both held back.
            const bool blank =
                event->type() != QEvent::MouseButtonRelease && !m_list->indexAt(mouse->position().toPoint()).isValid();
            if (mouse->button() == Qt::RightButton || blank)
                return true;
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Sidebar::showSelection() {
    const auto selection = m_root.selection();
    // -1 covers both no selection and a selected profile that has no row; either clears the
    // highlight.
    const int row = selection ? m_rows.rowOf(*selection) : -1;
    // Setting the row emits the selection signals at once, while the flag is up, so
    // takeSelection() ignores them instead of writing the row back to the root.
    m_showingSelection = true;
    if (row < 0)
        m_list->selectionModel()->clear();
    else
        m_list->selectionModel()->setCurrentIndex(m_rows.index(row), QItemSelectionModel::ClearAndSelect);
    m_showingSelection = false;
}

void Sidebar::takeSelection() {
    if (m_showingSelection)
        return;
    const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
    // An emptied selection is not passed on, so the root keeps its profile. With single selection
    // the first index is the only one.
    if (selected.isEmpty())
        return;
    m_root.setSelection(m_rows.profileAt(selected.constFirst().row()).id);
}

} // namespace quorvel
