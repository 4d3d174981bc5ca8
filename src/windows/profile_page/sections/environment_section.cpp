#include "windows/profile_page/sections/environment_section.h"

#include "windows/profile_page/profile_page_model.h"
#include "windows/profile_page/sections/page_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {
namespace {

constexpr int keyMaxWidth = 170;

} // namespace

EnvironmentSection::EnvironmentSection(ProfilePageModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("environmentSection"));
    QVBoxLayout* content = page_form::section(
        *this, QStringLiteral("Environment"),
        QStringLiteral("Passed to this profile's Claude and Terminal only. Don't store secrets here."));
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(6);
    content->addLayout(m_rows);
    m_add = page_form::symbolButton(QStringLiteral("Add Variable"), QStringLiteral("plus"),
                                    QStringLiteral("addVariableButton"), this);
    content->addWidget(m_add, 0, Qt::AlignLeft);
    connect(m_add, &QPushButton::clicked, &m_model, &ProfilePageModel::addEnvVar);
}

EnvironmentSection::Row EnvironmentSection::makeRow(const QUuid& id) {
    auto* widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("envRow:") + id.toString(QUuid::WithoutBraces));
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    QFont mono = font();
    mono.setFamily(page_form::monospaceFamily());
    auto* key = new QLineEdit(widget);
    key->setObjectName(QStringLiteral("envKey"));
    key->setPlaceholderText(QStringLiteral("NAME"));
    key->setMaximumWidth(keyMaxWidth);
    key->setFont(mono);
    auto* value = new QLineEdit(widget);
    value->setObjectName(QStringLiteral("envValue"));
    value->setPlaceholderText(QStringLiteral("value"));
    value->setFont(mono);
    auto* remove = new QToolButton(widget);
    remove->setObjectName(QStringLiteral("envRemove"));
    remove->setAutoRaise(true);
    remove->setToolTip(QStringLiteral("Remove"));
    page_form::setButtonSymbol(*remove, QStringLiteral("minus.circle"));
    // Both fields share the row's width, the key up to its cap; a key left at its own small width cut the git
    // variables' names.
    layout->addWidget(key, 1);
    layout->addWidget(value, 1);
    layout->addWidget(remove);

    connect(key, &QLineEdit::textEdited, &m_model, [this, id](const QString& text) { m_model.setEnvKey(id, text); });
    connect(value, &QLineEdit::textEdited, &m_model,
            [this, id](const QString& text) { m_model.setEnvValue(id, text); });
    // The row goes with the store's change that follows, once the click has returned.
    connect(remove, &QToolButton::clicked, &m_model, [this, id] { m_model.removeEnvVar(id); });
    return {id, widget, key, value, remove};
}

void EnvironmentSection::keepFocusFrom(const QList<Row>& before, const QList<Row>& kept) {
    QWidget* focus = QApplication::focusWidget();
    const auto isKept = [&kept](const Row& row) {
        return std::any_of(kept.begin(), kept.end(), [&row](const Row& other) { return other.id == row.id; });
    };
    const auto holder = std::find_if(before.begin(), before.end(), [&](const Row& row) {
        return focus && row.widget->isAncestorOf(focus) && !isKept(row);
    });
    if (holder == before.end())
        return;
    // Left to itself, the focus would move on to the next row's name with its text selected, so the next key typed
    // would rename that variable. It goes to the minus button of the row that takes the gone row's place, or of the
    // row above when the last one went, or to "Add Variable" when none is left.
    QWidget* next = m_add;
    if (const auto below = std::find_if(holder, before.end(), isKept); below != before.end())
        next = below->remove;
    else if (!kept.isEmpty())
        next = kept.constLast().remove;
    next->setFocus(Qt::OtherFocusReason);
}

void EnvironmentSection::refresh() {
    const std::optional<Profile> profile = m_model.profile();
    if (!profile)
        return;
    const QList<Row> before = m_shown;
    QList<Row> rows;
    for (const EnvVar& var : profile->env) {
        const auto existing =
            std::find_if(m_shown.begin(), m_shown.end(), [&](const Row& row) { return row.id == var.id; });
        Row row = existing != m_shown.end() ? *existing : makeRow(var.id);
        if (existing != m_shown.end())
            m_shown.erase(existing);
        page_form::setTextIfDifferent(*row.key, var.key);
        page_form::setTextIfDifferent(*row.value, var.value);
        rows.append(row);
    }
    keepFocusFrom(before, rows);
    for (const Row& gone : std::as_const(m_shown)) {
        gone.widget->hide();
        gone.widget->deleteLater();
    }
    // Kept rows stay the same widgets; only their places are set again.
    for (qsizetype at = 0; at < rows.size(); ++at) {
        m_rows->removeWidget(rows[at].widget);
        m_rows->insertWidget(static_cast<int>(at), rows[at].widget);
    }
    m_shown = rows;
}

} // namespace quorvel
