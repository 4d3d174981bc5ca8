/*
 * Builds a page section from a selectable command line, action buttons and pop-up menus, and
 * passes their clicks on to the shared page model. The constructor creates and connects the
 * widgets once; refresh() then fills in the texts, symbols and enabled states that depend on the
 * model. The copy menus share one path: addCopyMenu() ties a button to a model method, fillMenu()
 * lists the profiles when the menu opens, and choosing an entry invokes that method with its
 * profile.
 */
#include "windows/profile_page/sections/shortcuts_section.h"

#include "ui/style/action_text.h"
#include "ui/style/elided_label.h"
#include "platform/one_line.h"
#include "ui/style/plain_text.h"
#include "windows/profile_page/profile_page_model.h"
#include "windows/profile_page/sections/page_form.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace quorvel {
namespace {

// The widest a profile name may be drawn in a copy menu, in pixels of the menu's own font, before
// fillMenu() shortens it.
constexpr int menuNameWidth = 320;

} // namespace

ShortcutsSection::ShortcutsSection(ProfilePageModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("shortcutsSection"));
    QVBoxLayout* content = page_form::section(*this, QStringLiteral("Shortcuts"));

    auto* commandRow = new QWidget(this);
    auto* commandLayout = new QHBoxLayout(commandRow);
    commandLayout->setContentsMargins(0, 0, 0, 0);
    // The command of a long name is shortened in its middle, keeping the ending that tells it from the others, so
    // that Copy stays in reach; Copy copies it whole.
    m_command = new ElidedLabel(commandRow, Qt::ElideMiddle);
    m_command->setObjectName(QStringLiteral("shellCommand"));
    QFont mono = m_command->font();
    mono.setFamily(page_form::monospaceFamily());
    m_command->setFont(mono);
    m_command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    commandLayout->addWidget(m_command);
    QPushButton* copy =
        page_form::symbolButton(QStringLiteral("Copy"), {}, QStringLiteral("copyCommandButton"), commandRow);
    // The size is taken from the button's own font, so Copy stays at 85 percent of it: 13 points
    // become about 11.
    QFont small = copy->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    copy->setFont(small);
    commandLayout->addWidget(copy);
    commandLayout->addStretch(1);
    content->addWidget(page_form::labelledRow(QStringLiteral("Shell command"), commandRow, this));

    m_dock = page_form::symbolButton(QStringLiteral("Add to Dock"), QStringLiteral("dock.arrow.up.rectangle"),
                                     QStringLiteral("dockButton"), this);
    content->addWidget(m_dock, 0, Qt::AlignLeft);
    m_launcher = page_form::symbolButton(QStringLiteral("Create Dock / Spotlight Launcher"),
                                         QStringLiteral("dock.rectangle"), QStringLiteral("launcherButton"), this);
    content->addWidget(m_launcher, 0, Qt::AlignLeft);

    // The last argument says whether the menu is limited to times when the model allows
    // stopped-only actions. Copying the setup is the one that stays enabled throughout.
    addCopyMenu(QStringLiteral("Copy Plugins From…"), QStringLiteral("copyPluginsMenu"),
                &ProfilePageModel::copyPluginsFrom, true);
    addCopyMenu(QStringLiteral("Copy Desktop Extensions From…"), QStringLiteral("copyExtensionsMenu"),
                &ProfilePageModel::copyExtensionsFrom, true);
    addCopyMenu(QStringLiteral("Copy Setup From…"), QStringLiteral("copySetupMenu"), &ProfilePageModel::copySetupFrom,
                false);
    addCopyMenu(QStringLiteral("Copy Sessions From…"), QStringLiteral("copySessionsMenu"),
                &ProfilePageModel::copySessionsFrom, true);
    // The buttons enter the layout here, in the order of the calls above, so reordering those
    // calls reorders the page. std::as_const keeps the loop from detaching the list.
    for (const CopyMenu& copyMenu : std::as_const(m_menus))
        content->addWidget(copyMenu.button, 0, Qt::AlignLeft);

    m_duplicate =
        page_form::symbolButton(QStringLiteral("Duplicate as New Profile…"), QStringLiteral("plus.square.on.square"),
                                QStringLiteral("duplicateButton"), this);
    content->addWidget(m_duplicate, 0, Qt::AlignLeft);

    connect(copy, &QPushButton::clicked, &m_model, &ProfilePageModel::copyShellCommand);
    // One connection serves both directions. The flag is read at the click, so the action matches
    // the label that the last refresh() put on the button.
    connect(m_dock, &QPushButton::clicked, &m_model, [this] {
        if (m_dockRemoves)
            m_model.removeFromDock();
        else
            m_model.addToDock();
    });
    connect(m_launcher, &QPushButton::clicked, &m_model, &ProfilePageModel::createLauncher);
    connect(m_duplicate, &QPushButton::clicked, &m_model, &ProfilePageModel::duplicate);
}

// Creates the button with a menu that is still empty and records both in m_menus; the constructor
// places the button and refresh() enables it. The menu is a child of the button because setMenu()
// does not take ownership.
void ShortcutsSection::addCopyMenu(const QString& title, const QString& name,
                                   void (ProfilePageModel::*action)(const Profile&), bool onlyWhileStopped) {
    auto* button = new QPushButton(title, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    auto* menu = new QMenu(button);
    // A QMenu does not show the tooltips of its actions by default, so without this the whole
    // names set in fillMenu() would never appear.
    menu->setToolTipsVisible(true);
    button->setMenu(menu);
    const CopyMenu copyMenu{button, menu, action, onlyWhileStopped};
    // The other profiles are listed as the menu opens, so it always names the current ones.
    connect(menu, &QMenu::aboutToShow, this, [this, copyMenu] { fillMenu(copyMenu); });
    m_menus.append(copyMenu);
}

// Rebuilds the entries from nothing. clear() deletes the actions the menu owns, and their
// connections with them, so reopening neither doubles an entry nor leaves an old profile behind.
void ShortcutsSection::fillMenu(const CopyMenu& copyMenu) {
    copyMenu.menu->clear();
    // A long name is shortened in its middle, where names made from one another differ least; the tooltip has it whole.
    const QFontMetrics metrics(copyMenu.menu->font());
    for (const Profile& source : m_model.otherProfiles()) {
        // The name is brought to one line before it is measured, and actionText() comes last, so
        // the width limit applies to the name itself.
        QAction* item = copyMenu.menu->addAction(
            actionText(metrics.elidedText(oneLine(source.name), Qt::ElideMiddle, menuNameWidth)));
        item->setToolTip(plainToolTip(source.name));
        // The profile is captured by value, since the list it comes from is gone when the click
        // arrives. The model method therefore receives the profile as it was when the menu opened.
        connect(item, &QAction::triggered, &m_model,
                [this, action = copyMenu.action, source] { std::invoke(action, m_model, source); });
    }
    // An empty menu would open as an invisible popup that takes the next click.
    if (copyMenu.menu->isEmpty())
        copyMenu.menu->addAction(QStringLiteral("No other profiles"))->setEnabled(false);
}

// Without a profile there is nothing to show, and the widgets keep their last state.
void ShortcutsSection::refresh() {
    if (!m_model.profile())
        return;
    m_command->setFullText(m_model.shellCommand());
    // A single Dock entry is enough to turn the button into the removing one.
    m_dockRemoves = !m_model.dockEntries().isEmpty();
    m_dock->setText(m_dockRemoves ? QStringLiteral("Remove from Dock") : QStringLiteral("Add to Dock"));
    page_form::setButtonSymbol(*m_dock, m_dockRemoves ? QStringLiteral("dock.arrow.down.rectangle")
                                                      : QStringLiteral("dock.arrow.up.rectangle"));
    m_launcher->setText(m_model.launcherTitle());
    page_form::setEnabledKeepingFocus(*m_dock, !m_model.dockBusy(), *this);
    page_form::setEnabledKeepingFocus(*m_launcher, !m_model.dockBusy(), *this);
    const bool stoppedOnly = m_model.stoppedOnlyActionsEnabled();
    // A menu without the restriction passes on the first half of the condition. With stoppedOnly
    // false, Copy Setup gives true and the three others give false.
    for (const CopyMenu& copyMenu : std::as_const(m_menus))
        page_form::setEnabledKeepingFocus(*copyMenu.button, !copyMenu.onlyWhileStopped || stoppedOnly, *this);
    page_form::setEnabledKeepingFocus(*m_duplicate, stoppedOnly, *this);
    page_form::setButtonSymbol(*m_duplicate, QStringLiteral("plus.square.on.square"));
}

} // namespace quorvel
