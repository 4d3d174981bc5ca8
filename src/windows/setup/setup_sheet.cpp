/*
 * Lays out a header with badge, name, tab picker and "Done" above one pane, which is chosen by
 * m_tab. A choice in the picker and a call from outside both go through setTab, which moves the
 * picker, stores the tab and has showPane replace the pane. Picker positions are indexes into
 * allSetupTabs(), so that list ties the two together. A changed profile goes to the badge, the
 * name and the panes that accept one, without a rebuild.
 */
#include "windows/setup/setup_sheet.h"

#include "setup/config/config_file.h"
#include "ui/badge/profile_badge.h"
#include "ui/segmented_picker/segmented_picker.h"
#include "ui/style/elided_label.h"
#include "windows/setup/agents_pane.h"
#include "windows/setup/config_file_pane.h"
#include "windows/setup/mcp_pane.h"
#include "windows/setup/pane_parts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

// The picker's segments are built in this order and its index is turned back into a tab through
// it: index 2 is mcp, and setTab(mcp) selects segment 2.
QList<SetupTab> allSetupTabs() {
    return {SetupTab::agents, SetupTab::commands, SetupTab::mcp, SetupTab::memory, SetupTab::settings};
}

QString rawValue(SetupTab tab) {
    switch (tab) {
    case SetupTab::agents:
        return QStringLiteral("Agents");
    case SetupTab::commands:
        return QStringLiteral("Commands");
    case SetupTab::mcp:
        return QStringLiteral("MCP Servers");
    case SetupTab::memory:
        return QStringLiteral("CLAUDE.md");
    case SetupTab::settings:
        // Leaves the switch for the return below, which also gives the function a result on every
        // path. With no default case, a compiler can warn when a new tab is not handled.
        break;
    }
    return QStringLiteral("Settings");
}

QString tabSymbol(SetupTab tab) {
    switch (tab) {
    case SetupTab::agents:
        return QStringLiteral("person.crop.rectangle.stack");
    case SetupTab::commands:
        return QStringLiteral("slash.circle");
    case SetupTab::mcp:
        return QStringLiteral("puzzlepiece.extension");
    case SetupTab::memory:
        return QStringLiteral("doc.text");
    case SetupTab::settings:
        break;
    }
    return QStringLiteral("gearshape");
}

SetupSheet::SetupSheet(const Profile& profile, const SetupServices& services, QWidget* parent)
    : QWidget(parent), m_profile(profile), m_services(services) {
    setMinimumSize(820, 420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("header"));
    // A plain child widget does not paint its background by itself; without this the darker colour
    // set below would not show.
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    // Scales the brightness by 100/104, to about 96 percent.
    barPalette.setColor(QPalette::Window, barPalette.color(QPalette::Window).darker(104));
    bar->setPalette(barPalette);
    auto* header = new QHBoxLayout(bar);
    header->setContentsMargins(16, 12, 16, 12);
    header->setSpacing(12);
    m_badge = new ProfileBadge(BadgeLook::of(profile, 26, false), bar);
    header->addWidget(m_badge);
    // The name takes what the picker and "Done" leave: a long one ends in "…" rather than push them aside.
    m_name = new ElidedLabel(bar);
    // This is the label from ui/style, not setupui::ElidedLabel, which has the same name and
    // shortens in the middle.
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setFont(setupui::scaledFont(1.1, QFont::DemiBold));
    m_name->setFullText(profile.name);
    header->addWidget(m_name);
    header->addStretch(1);
    QList<SegmentedPicker::Segment> segments;
    for (SetupTab tab : allSetupTabs())
        segments.append({rawValue(tab), tabSymbol(tab)});
    m_picker = new SegmentedPicker(segments, bar);
    m_picker->setObjectName(QStringLiteral("tabs"));
    // At the minimum width of 820 the margins leave 788, so the picker leaves 188 pixels for the
    // badge, the name, "Done" and the spacing.
    m_picker->setFixedWidth(600);
    // Selected before the signal is connected, so it cannot reach setTab while there is no pane
    // yet. Segment 0 is agents, the initial value of m_tab.
    m_picker->setCurrent(0);
    connect(m_picker, &SegmentedPicker::currentChanged, this, [this](int index) { setTab(allSetupTabs().at(index)); });
    header->addWidget(m_picker);
    header->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"), bar);
    done->setObjectName(QStringLiteral("done"));
    done->setMinimumHeight(30);
    connect(done, &QPushButton::clicked, this, &SetupSheet::doneRequested);
    header->addWidget(done);
    layout->addWidget(bar);
    layout->addWidget(setupui::divider(this));
    showPane();
}

void SetupSheet::keyPressEvent(QKeyEvent* event) {
    // As a dialog does: Escape reaches here when the focused control has no use for it.
    if (event->matches(QKeySequence::Cancel)) {
        emit doneRequested();
        // Returning without the base class keeps the event accepted, so it does not go on to the
        // parent.
        return;
    }
    QWidget::keyPressEvent(event);
}

void SetupSheet::setProfile(const Profile& profile) {
    if (profile == m_profile)
        return;
    m_profile = profile;
    m_badge->setLook(BadgeLook::of(profile, 26, false));
    m_name->setFullText(profile.name);
    // The casts find out which pane is open; both panes for agents and commands are AgentsPane. A
    // ConfigFilePane matches neither and stays as it was built.
    if (auto* agents = qobject_cast<AgentsPane*>(m_pane))
        agents->setProfile(profile);
    else if (auto* mcp = qobject_cast<MCPPane*>(m_pane))
        mcp->setProfile(profile);
}

void SetupSheet::setTab(SetupTab tab) {
    // Done before the comparison, so the picker agrees with the tab even when nothing else
    // changes. If this emits currentChanged, the nested call switches the pane and the outer one
    // returns at the comparison, so the pane is built once.
    m_picker->setCurrent(int(allSetupTabs().indexOf(tab)));
    // Choosing the current tab again keeps its pane, along with any unsaved text in it.
    if (tab == m_tab)
        return;
    m_tab = tab;
    showPane();
}

void SetupSheet::showPane() {
    if (m_pane) {
        // deleteLater keeps the old pane alive until control is back in the event loop, so a
        // handler still running in it can finish. Hiding it first keeps it from standing beside
        // the new pane meanwhile.
        m_pane->hide();
        m_pane->deleteLater();
    }
    switch (m_tab) {
    case SetupTab::agents:
        m_pane = new AgentsPane(m_profile, SetupKind::agents, m_services, this);
        break;
    case SetupTab::commands:
        m_pane = new AgentsPane(m_profile, SetupKind::commands, m_services, this);
        break;
    case SetupTab::mcp:
        m_pane = new MCPPane(m_profile, m_services, this);
        break;
    case SetupTab::memory:
        m_pane = new ConfigFilePane(m_profile, ConfigFile::claudeMd(), m_services, this);
        break;
    case SetupTab::settings:
        m_pane = new ConfigFilePane(m_profile, ConfigFile::settings(), m_services, this);
        break;
    }
    // The tab's title followed by the profile's id, so the name differs between tabs and between
    // profiles.
    m_pane->setObjectName(rawValue(m_tab) + m_profile.id.toString(QUuid::WithoutBraces));
    // The cast is needed for the stretch argument, which QLayout::addWidget lacks; the constructor
    // installed a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addWidget(m_pane, 1);
    // A child created after its parent became visible starts hidden.
    m_pane->show();
}

} // namespace quorvel
