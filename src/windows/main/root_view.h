#pragma once

#include "windows/main/sidebar.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QSplitter;
class QStackedWidget;
class QVBoxLayout;

namespace quorvel {

class AccountEmails;
class CompatBannerModel;
class DesktopServices;
class EmptyDetail;
class NoticeBoard;
class NoticeCapsule;
class NoticeTimeline;
class PreferencesDomain;
class ProfileData;
class ProfileRunner;
class ProfileStore;
class RootModel;
class SidebarModel;
class TimerScheduler;
class UIRequests;
struct Profile;

// What the main window works with; the app passes its shared objects, a test its own.
struct RootViewServices {
    ProfileStore& store;
    ProfileData& data;
    ProfileRunner& runner;
    AccountEmails& emails;
    NoticeBoard& notices;
    UIRequests& requests;
    PreferencesDomain& defaults;
    DesktopServices& desktop;
    TimerScheduler& timers;
    std::function<void(const Profile&)> openInTerminal;
    std::function<void()> openSettings;
    std::function<std::optional<QString>()> installedClaudeVersion;
    std::function<void(const QList<Profile>&)> syncShellWrappers;
    std::function<void(const Profile& profile, bool running)> applyEdits;
};

// The parts of the window that other parts of the app build: the selected profile's page, the cards of the bottom
// stack and more entries of the "+" menu. Each is optional; without a page the column stays blank.
struct RootViewParts {
    // The page of the profile; onGone is called once the page has removed its profile. The cards lie over the page;
    // the window keeps the bottom contents margin of what the page's scroll area scrolls (of the page itself when it
    // has none) as tall as the cards.
    using Page = std::function<std::unique_ptr<QWidget>(const QUuid& profileID, std::function<void()> onGone)>;
    // A card of the bottom stack; it shows and hides itself.
    using Card = std::function<std::unique_ptr<QWidget>(RootModel& root)>;

    Page page;
    Card importCard;
    Card progressCard;
    std::function<void(QMenu& menu, RootModel& root)> moreAddEntries;
};

// The main window's content: the sidebar of profiles, the selected profile's page, the two profile sheets, and the
// stack of cards over the bottom edge with the version banner and the notice capsule.
class RootView final : public QWidget {
    Q_OBJECT

public:
    RootView(RootViewServices services, RootViewParts parts = {}, QWidget* parent = nullptr);
    ~RootView() override;

    RootModel& model() { return *m_root; }
    NoticeTimeline& notices() { return *m_timeline; }
    CompatBannerModel& compat() { return *m_compat; }
    Sidebar& sidebar() { return *m_sidebar; }
    // The open sheets; null while closed.
    QWidget* newProfileSheet() const { return m_newSheet; }
    QWidget* editProfileSheet() const { return m_editSheet; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDetail();
    void followShowNew();
    void followEditRequest();
    void placeBottomStack();

    RootViewServices m_services;
    RootViewParts m_parts;
    std::unique_ptr<RootModel> m_root;
    std::unique_ptr<SidebarModel> m_rows;
    std::unique_ptr<NoticeTimeline> m_timeline;
    std::unique_ptr<CompatBannerModel> m_compat;
    Sidebar* m_sidebar;
    QSplitter* m_split;
    QStackedWidget* m_detail;
    EmptyDetail* m_empty;
    QWidget* m_page = nullptr;
    std::optional<QUuid> m_pageID;
    QWidget* m_bottomStack;
    NoticeCapsule* m_capsule;
    QWidget* m_newSheet = nullptr;
    QWidget* m_editSheet = nullptr;
};

} // namespace quorvel
