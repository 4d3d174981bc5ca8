#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class AccountEmails;
class AppearanceSection;
class BehaviorSection;
class EnvironmentSection;
class FoldersSection;
class GitIdentitySection;
class IsolationSection;
class ManageSection;
class PageEngine;
class PageHeader;
class ProfilePageModel;
struct ProfilePageServices;
class ShortcutsSection;
class UsageSection;
class VersionBanner;

// One profile's page: a scrolling form of its sections, drawn afresh from the model on every change. Empty while
// the store has no such profile.
class ProfilePageView final : public QWidget {
    Q_OBJECT

public:
    // The page of the profile over the app's shared objects, handing its work to services; onGone runs once the page
    // removed its profile.
    ProfilePageView(const QUuid& profileId, std::function<void()> onGone, ProfilePageServices services,
                    QWidget* parent = nullptr);
    // A page over a model the caller owns.
    explicit ProfilePageView(ProfilePageModel& model, QWidget* parent = nullptr);
    ~ProfilePageView() override;

    ProfilePageModel& model() const { return m_model; }

    // The sections other parts of the app provide, each put at its place in the form; the page takes ownership. The
    // setup summary and the data source come as their rows, and the page frames them under its own headings.
    void setSetupSection(QWidget* section);
    void setDataSourceSection(QWidget* section);
    void setDeleteSourceSection(QWidget* section);

private:
    struct Shared;
    ProfilePageView(std::unique_ptr<Shared> shared, QWidget* parent);
    void build();
    void refresh();
    // Puts the section in its slot, under a section heading and frame of the page's own when a title is given.
    void fillSlot(QWidget* slot, QWidget* section, const QString& title);
    // Tab goes through the form as it reads, top to bottom, whenever the sections were built or rows added, in
    // whatever order their widgets were made.
    void orderTabs();

    std::unique_ptr<Shared> m_shared;
    ProfilePageModel& m_model;
    QScrollArea* m_scroll = nullptr;
    VersionBanner* m_banner = nullptr;
    PageHeader* m_header = nullptr;
    AppearanceSection* m_appearance = nullptr;
    FoldersSection* m_folders = nullptr;
    BehaviorSection* m_behavior = nullptr;
    EnvironmentSection* m_environment = nullptr;
    GitIdentitySection* m_git = nullptr;
    QWidget* m_setupSlot = nullptr;
    UsageSection* m_usage = nullptr;
    IsolationSection* m_isolation = nullptr;
    ShortcutsSection* m_shortcuts = nullptr;
    QWidget* m_dataSourceSlot = nullptr;
    ManageSection* m_manage = nullptr;
    QWidget* m_deleteSourceSlot = nullptr;
    QWidget* m_column = nullptr;
    QList<QWidget*> m_tabStops;
};

} // namespace quorvel
