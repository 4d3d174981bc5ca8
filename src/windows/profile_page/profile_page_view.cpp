/*
 * Builds the scrolling form of one profile's page and keeps it in step with the model.
 * Construction makes the sections once in a fixed column; after that, each change signal from the
 * model makes the view hide the form or refresh its sections in place. Sections supplied from
 * outside go into hidden placeholders that hold their position until filled. Tab order is worked
 * out again after each refresh and each filled placeholder, since both can add focusable widgets.
 */
#include "windows/profile_page/profile_page_view.h"

#include "profiles/account/account_info.h"
#include "profiles/profile_store.h"
#include "runtime/engine/engine.h"
#include "services/profile_services/account_info_emails.h"
#include "ui/requests/ui_requests.h"
#include "windows/profile_page/engine_page_adapter.h"
#include "windows/profile_page/profile_edit_applier.h"
#include "windows/profile_page/profile_page_model.h"
#include "windows/profile_page/sections/check_sections.h"
#include "windows/profile_page/sections/environment_section.h"
#include "windows/profile_page/sections/header_sections.h"
#include "windows/profile_page/sections/page_form.h"
#include "windows/profile_page/sections/settings_sections.h"
#include "windows/profile_page/sections/shortcuts_section.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {
namespace {

constexpr int formWidth = 560;

} // namespace

// The page's own adapters over the app's shared objects and the model built on them.
struct ProfilePageView::Shared {
    Shared(const QUuid& profileId, std::function<void()> onGone, ProfilePageServices services)
        : engine(Engine::shared()), emails(AccountInfo::shared()),
          model(profileId, std::move(onGone), ProfileStore::shared(), engine, emails, UIRequests::shared(),
                ProfileEditApplier::shared(), std::move(services)) {}

    // The adapters must stay declared before the model: members are built in this order, and the
    // model takes references to both. Destruction runs in reverse, so the model goes before the
    // adapters it uses.
    EnginePageAdapter engine;
    AccountInfoEmails emails;
    ProfilePageModel model;
};

ProfilePageView::ProfilePageView(const QUuid& profileId, std::function<void()> onGone, ProfilePageServices services,
                                 QWidget* parent)
    : ProfilePageView(std::make_unique<Shared>(profileId, std::move(onGone), std::move(services)), parent) {}

// m_shared is declared before m_model, so it already owns the bundle when m_model binds to the
// model inside. The parameter is empty by then and can't be used for that.
ProfilePageView::ProfilePageView(std::unique_ptr<Shared> shared, QWidget* parent)
    : QWidget(parent), m_shared(std::move(shared)), m_model(m_shared->model) {
    build();
}

// m_shared stays null here, so the caller must keep the model alive as long as the page.
ProfilePageView::ProfilePageView(ProfilePageModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    build();
}

// Defined here because unique_ptr needs the complete Shared type to delete it. An owned model is
// destroyed before QWidget deletes the child sections, so a section's destructor must not use its
// model reference.
ProfilePageView::~ProfilePageView() = default;

void ProfilePageView::build() {
    setObjectName(QStringLiteral("profilePage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("profilePageScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scroll);

    auto* form = new QWidget(m_scroll);
    form->setObjectName(QStringLiteral("profileForm"));
    auto* centre = new QHBoxLayout(form);
    auto* column = new QWidget(form);
    m_column = column;
    column->setMaximumWidth(formWidth);
    // At the top at its natural height: a window taller than the form leaves the room below it.
    centre->addWidget(column, 1, Qt::AlignTop);
    auto* layout = new QVBoxLayout(column);
    // These margins come out of the column's maximum width, leaving the sections at most 560 - 20
    // - 20 = 520 pixels.
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(18);
    // A page taller than the window scrolls rather than squeezing its sections below their natural height.
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    // An empty slot is a hidden widget, which a box layout skips along with its spacing, so it
    // leaves no gap between its neighbours.
    const auto slot = [column](const QString& name) {
        auto* holder = new QWidget(column);
        holder->setObjectName(name);
        holder->hide();
        return holder;
    };
    m_banner = new VersionBanner(m_model, column);
    m_header = new PageHeader(m_model, column);
    m_appearance = new AppearanceSection(m_model, column);
    m_folders = new FoldersSection(m_model, column);
    m_behavior = new BehaviorSection(m_model, column);
    m_environment = new EnvironmentSection(m_model, column);
    m_git = new GitIdentitySection(m_model, column);
    m_setupSlot = slot(QStringLiteral("setupSectionSlot"));
    m_usage = new UsageSection(m_model, column);
    m_isolation = new IsolationSection(m_model, column);
    m_shortcuts = new ShortcutsSection(m_model, column);
    m_dataSourceSlot = slot(QStringLiteral("dataSourceSectionSlot"));
    m_manage = new ManageSection(m_model, column);
    m_deleteSourceSlot = slot(QStringLiteral("deleteSourceSectionSlot"));
    // This list alone decides the order on the page. A new section needs an entry here and, if it
    // shows model state, a call in refresh().
    for (QWidget* part :
         {static_cast<QWidget*>(m_banner), static_cast<QWidget*>(m_header), static_cast<QWidget*>(m_appearance),
          static_cast<QWidget*>(m_folders), static_cast<QWidget*>(m_behavior), static_cast<QWidget*>(m_environment),
          static_cast<QWidget*>(m_git), m_setupSlot, static_cast<QWidget*>(m_usage), static_cast<QWidget*>(m_isolation),
          static_cast<QWidget*>(m_shortcuts), m_dataSourceSlot, static_cast<QWidget*>(m_manage), m_deleteSourceSlot})
        layout->addWidget(part);
    layout->addStretch(1);
    m_scroll->setWidget(form);

    connect(&m_model, &ProfilePageModel::changed, this, &ProfilePageView::refresh);
    // The signal reports only later changes, so the first fill has to be asked for.
    refresh();
}

// Without a profile only the scroll area is hidden and the sections keep their last content, so
// their refresh() runs only when a profile was found. If the profile turns up again, the next
// change shows the form and refreshes it.
void ProfilePageView::refresh() {
    const bool found = m_model.profile().has_value();
    m_scroll->setVisible(found);
    if (!found)
        return;
    m_banner->refresh();
    m_header->refresh();
    m_appearance->refresh();
    m_folders->refresh();
    m_behavior->refresh();
    m_environment->refresh();
    m_git->refresh();
    m_usage->refresh();
    m_isolation->refresh();
    m_shortcuts->refresh();
    m_manage->refresh();
    orderTabs();
}

void ProfilePageView::orderTabs() {
    const QList<QWidget*> stops = page_form::tabStopsInLayoutOrder(*m_column);
    // Refreshes come with every model change, so an unchanged order ends here. The stored pointers
    // may belong to rows deleted since; they are compared but must not be dereferenced.
    if (stops == m_tabStops)
        return;
    m_tabStops = stops;
    // Links neighbours pairwise: stops A, B, C give A to B, then B to C. With fewer than two stops
    // the loop does nothing.
    for (qsizetype at = 1; at < stops.size(); ++at)
        QWidget::setTabOrder(stops[at - 1], stops[at]);
}

// Meant to run once per slot: without a title, a second call would try to install another layout
// on the same widget, which Qt refuses.
void ProfilePageView::fillSlot(QWidget* slot, QWidget* section, const QString& title) {
    QVBoxLayout* layout = nullptr;
    if (title.isEmpty()) {
        layout = new QVBoxLayout(slot);
        layout->setContentsMargins(0, 0, 0, 0);
    } else {
        layout = page_form::section(*slot, title);
    }
    section->setParent(slot);
    layout->addWidget(section);
    slot->show();
    // Filling a slot sends no change signal, so the new section's widgets must be put in the tab
    // order here.
    orderTabs();
}

void ProfilePageView::setSetupSection(QWidget* section) {
    fillSlot(m_setupSlot, section, QStringLiteral("Claude setup"));
}

void ProfilePageView::setDataSourceSection(QWidget* section) {
    fillSlot(m_dataSourceSlot, section, QStringLiteral("Data source"));
}

void ProfilePageView::setDeleteSourceSection(QWidget* section) {
    fillSlot(m_deleteSourceSlot, section, {});
}

} // namespace quorvel
