/*
 * Draws two of the page's sections, token usage and the isolation check, from the state the model
 * holds. Neither section measures anything itself: the page calls refresh() after a model change,
 * and each reads the model's optional result again. Usage switches between a busy bar and fixed
 * rows whose text is replaced, while the isolation check rebuilds its lines when the set of item
 * ids differs from the one shown.
 */
#include "windows/profile_page/sections/check_sections.h"

#include "ui/badge/symbol_image.h"
#include "ui/style/menu_bar_style.h"
#include "windows/profile_page/profile_page_model.h"
#include "windows/profile_page/sections/page_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {
namespace {

QWidget* checkLine(const IsolationCheck::Item& item, QWidget* parent) {
    auto* line = new QWidget(parent);
    // The outcome is part of the object name, as in "checkLine:ok", so lines with the same outcome
    // share a name.
    line->setObjectName(QStringLiteral("checkLine:") + (item.ok ? QStringLiteral("ok") : QStringLiteral("failed")));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* mark = new QLabel(line);
    const QString symbol =
        item.ok ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.triangle.fill");
    const QColor color = item.ok ? menu_bar_style::runningGreen() : page_form::warningOrange();
    mark->setPixmap(symbolIcon(symbol, 16, color).pixmap(16, 16));
    layout->addWidget(mark, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    auto* title = new QLabel(item.title, line);
    title->setObjectName(QStringLiteral("checkTitle"));
    QFont medium = title->font();
    medium.setWeight(QFont::Medium);
    title->setFont(medium);
    column->addWidget(title);
    QLabel* detail = page_form::caption(item.detail, line);
    detail->setObjectName(QStringLiteral("checkDetail"));
    column->addWidget(detail);
    layout->addLayout(column, 1);
    return line;
}

} // namespace

UsageSection::UsageSection(ProfilePageModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("usageSection"));
    QVBoxLayout* content = page_form::section(*this, QStringLiteral("Usage (logged by Claude Code)"));
    m_busy = new QProgressBar(this);
    m_busy->setObjectName(QStringLiteral("usageBusy"));
    // An equal minimum and maximum of 0 puts the bar in Qt's indeterminate mode, as the scan
    // reports no progress.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(80, 6);
    content->addWidget(m_busy);
    m_todayText = new QLabel(this);
    m_todayText->setObjectName(QStringLiteral("usageToday"));
    m_today = page_form::labelledRow(QStringLiteral("Today"), m_todayText, this);
    content->addWidget(m_today);
    m_weekText = new QLabel(this);
    m_weekText->setObjectName(QStringLiteral("usageWeek"));
    m_week = page_form::labelledRow(QStringLiteral("Last 7 days"), m_weekText, this);
    content->addWidget(m_week);
}

// The bar and the two rows are never shown together. When a new scan clears the totals, the rows
// are hidden with their old text still set, and it is replaced before use once totals are back.
void UsageSection::refresh() {
    const std::optional<TokenUsage::Totals> usage = m_model.usage();
    m_busy->setVisible(!usage);
    m_today->setVisible(usage.has_value());
    m_week->setVisible(usage.has_value());
    if (!usage)
        return;
    m_todayText->setText(ProfilePageModel::usageLine(usage->todayOutput, usage->todayInput));
    m_weekText->setText(ProfilePageModel::usageLine(usage->weekOutput, usage->weekInput));
}

IsolationSection::IsolationSection(ProfilePageModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("isolationSection"));
    QVBoxLayout* content = page_form::section(*this, QStringLiteral("Isolation check"));
    QPushButton* verify =
        page_form::symbolButton(QStringLiteral("Verify Isolation"), QStringLiteral("checkmark.shield"),
                                QStringLiteral("verifyIsolationButton"), this);
    content->addWidget(verify, 0, Qt::AlignLeft);
    m_lines = new QVBoxLayout;
    m_lines->setSpacing(8);
    content->addLayout(m_lines);
    // The click goes straight to the model; the outcome comes back through the page's next
    // refresh.
    connect(verify, &QPushButton::clicked, &m_model, &ProfilePageModel::verifyIsolation);
}

void IsolationSection::refresh() {
    const std::optional<QList<IsolationCheck::Item>>& checks = m_model.checks();
    // No check yet and a check without items both give an empty id list, so both show no lines.
    QList<QUuid> ids;
    for (const IsolationCheck::Item& item : checks.value_or(QList<IsolationCheck::Item>()))
        ids.append(item.id);
    // Page refreshes also follow unrelated edits, and this keeps the lines from being rebuilt each
    // time. Only ids are compared, so a changed title or outcome under the same ids in the same
    // order would not be redrawn.
    if (ids == m_shown)
        return;
    m_shown = ids;
    for (QWidget* line : std::as_const(m_lineWidgets)) {
        // deleteLater() waits for the event loop, so the old line is hidden first; otherwise it
        // would still take up room beside the new ones. Once deleted, it drops out of the layout
        // by itself.
        line->hide();
        line->deleteLater();
    }
    m_lineWidgets.clear();
    for (const IsolationCheck::Item& item : checks.value_or(QList<IsolationCheck::Item>())) {
        // Lines are children of the section, which owns them; this list only remembers which to
        // remove next time.
        m_lineWidgets.append(checkLine(item, this));
        m_lines->addWidget(m_lineWidgets.last());
    }
}

} // namespace quorvel
