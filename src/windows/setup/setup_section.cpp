/*
 * Shows three counts for a profile and a button that asks for its setup window. Counting is left
 * to SetupCounter: this widget decides when to call recount, and copies the numbers into its
 * labels when countsChanged arrives. Nothing is counted before the section is first shown, which
 * m_shown records; until the first result the labels read 0.
 */
#include "windows/setup/setup_section.h"

#include "setup/summary/setup_counts.h"
#include "windows/setup/pane_parts.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QWindow>

namespace quorvel {
namespace {

QLabel* countLabel(const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("0"), parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

SetupSection::SetupSection(const Profile& profile, QWidget* parent)
    : QWidget(parent), m_profile(profile), m_counter(new SetupCounter(countItems, this)) {
    setObjectName(QStringLiteral("setupSection"));
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_agents = countLabel(QStringLiteral("agents"), this);
    m_commands = countLabel(QStringLiteral("commands"), this);
    m_mcp = countLabel(QStringLiteral("mcp"), this);
    form->addRow(QStringLiteral("Agents"), m_agents);
    form->addRow(QStringLiteral("Commands"), m_commands);
    form->addRow(QStringLiteral("MCP servers (Claude Code)"), m_mcp);
    // The doubled ampersand shows as a single one; alone it would mark a keyboard shortcut.
    auto* open = new QPushButton(QStringLiteral("Manage Agents, MCP, CLAUDE.md && Settings…"), this);
    open->setObjectName(QStringLiteral("manage"));
    setupui::setSymbol(*open, QStringLiteral("slider.horizontal.3"), 14);
    // Reads the id at the time of the click, so it follows a profile replaced through setProfile.
    connect(open, &QPushButton::clicked, this, [this] { emit openSetupRequested(m_profile.id); });
    form->addRow(open);

    connect(m_counter, &SetupCounter::countsChanged, this, &SetupSection::refresh);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        // The window is null when focus leaves the app, and that is no reason to count.
        if (window && m_shown)
            m_counter->recount(m_profile);
    });
}

SetupSection::~SetupSection() = default;

void SetupSection::setProfile(const Profile& profile) {
    // Compared before m_profile is overwritten, or the difference would be lost. Without a folder
    // change, or before the first showing, only the stored value changes; the first showing then
    // counts with the latest profile.
    const bool folderChanged = profile.codeDir != m_profile.codeDir;
    m_profile = profile;
    if (folderChanged && m_shown)
        m_counter->recount(m_profile);
}

void SetupSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again each time the section reappears; only the first one counts.
    if (!m_shown) {
        m_shown = true;
        m_counter->recount(m_profile);
    }
}

void SetupSection::refresh() {
    m_agents->setText(QString::number(m_counter->agents()));
    m_commands->setText(QString::number(m_counter->commands()));
    m_mcp->setText(QString::number(m_counter->mcp()));
}

} // namespace quorvel
