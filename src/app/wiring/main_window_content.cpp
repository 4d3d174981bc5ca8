/*
 * Builds the main window's view from shared objects and the app's services, and fills the empty
 * slots of RootViewParts with defaults. The parts are functions that do their work only when
 * called. addImportParts() lets two of them, the import card and the add menu, share one
 * controller. The notice board and its queue are made once and outlast the windows, whereas
 * services and parts are put together anew for each view.
 */
#include "app/wiring/main_window_content.h"

#include "app/shell/window_router.h"
#include "app/wiring/app_windows.h"
#include "app/wiring/profile_page_content.h"
#include "platform/preferences_domain.h"
#include "platform/prompter_hook.h"
#include "platform/timer_scheduler.h"
#include "profiles/data/copy_progress.h"
#include "profiles/data/profile_data.h"
#include "profiles/profile_store.h"
#include "runtime/claude/compat.h"
#include "runtime/engine/engine.h"
#include "runtime/shell/shell_wrappers.h"
#include "ui/requests/ui_requests.h"
#include "windows/main/import/copy_progress_card.h"
#include "windows/main/import/import_controller.h"
#include "windows/main/import/import_menus.h"
#include "windows/main/import/suggestion_card.h"
#include "windows/main/notice_board.h"
#include "windows/main/pending_notices.h"
#include "windows/main/profile_actions/engine_access.h"
#include "windows/main/root_model.h"
#include "windows/main/root_view.h"
#include "windows/profile_page/profile_edit_applier.h"
#include "windows/profile_page/profile_page_services.h"
#include "windows/profile_page/profile_page_view.h"

#include <QMenu>
#include <QPointer>

namespace quorvel {
namespace {

// The import flows of one window: its suggestion card owns the controller, and the "+" menu reaches it through the
// card while the window lives.
void addImportParts(RootViewParts& parts, AccountEmails& emails, const ImportController::FolderPanel& chooseFolder) {
    // One slot shared by two lambdas: the card builder fills it, the menu reads it later. The
    // inner QPointer turns null when the controller is deleted with its card, so the menu never
    // reaches a dead one.
    auto controller = std::make_shared<QPointer<ImportController>>();
    // A card given by the caller is kept, and the slot then stays null. If the menu entries are
    // still the default ones, they add nothing.
    if (!parts.importCard) {
        parts.importCard = [controller, &emails, chooseFolder](RootModel& root) -> std::unique_ptr<QWidget> {
            // The emails are held by reference and must outlive the card; the folder chooser is a
            // copy.
            auto* imports =
                new ImportController(ProfileStore::shared(), ProfileData::shared(), CopyProgress::shared(),
                                     SharedEngineAccess::shared(), emails, PrompterHook::shared(), chooseFolder);
            auto card = std::make_unique<SuggestionCard>(*imports);
            // The card needs the controller in its constructor, so the controller is made first,
            // without an owner. From here on the card deletes it.
            imports->setParent(card.get());
            // With the root model as context, the selection is no longer touched once that model
            // is gone.
            QObject::connect(imports, &ImportController::profileImported, &root,
                             [&root](const QUuid& id) { root.setSelection(id); });
            imports->refreshCandidates();
            *controller = imports;
            return card;
        };
    }
    if (!parts.progressCard)
        parts.progressCard = [](RootModel&) { return std::make_unique<CopyProgressCard>(CopyProgress::shared()); };
    if (!parts.moreAddEntries) {
        parts.moreAddEntries = [controller](QMenu& menu, RootModel&) {
            // Null before the card has been built and after it was destroyed; the separator is
            // left out as well then.
            if (!*controller)
                return;
            menu.addSeparator();
            addImportMenus(menu, **controller);
            addShowHiddenSuggestions(menu, **controller);
        };
    }
}

} // namespace

NoticeBoard& appNoticeBoard() {
    // Made at the first call and never deleted, so no destructor runs during static teardown at
    // exit.
    static EngineNoticeBoard* const board = new EngineNoticeBoard(Engine::shared());
    return *board;
}

PendingNotices& appPendingNotices() {
    static PendingNotices* const notices = [] {
        auto* pending = new PendingNotices(appNoticeBoard(), PreferencesDomain::standardUserDefaults());
        // Made inside the one-time initialiser, so a single watcher exists however often this
        // function is called.
        new KeptFileNotices(ProfileStore::shared(), *pending, pending);
        return pending;
    }();
    return *notices;
}

std::unique_ptr<RootView> createMainWindowContent(const AppWindowServices& app, WindowRouter& router,
                                                  RootViewParts parts) {
    ProfileStore& store = ProfileStore::shared();
    // Called for its effect: the queue exists before the view does. Later windows find it already
    // made.
    appPendingNotices();
    RootViewServices services{
        .store = store,
        .data = ProfileData::shared(),
        .runner = app.runner,
        .emails = app.emails,
        .notices = appNoticeBoard(),
        .requests = UIRequests::shared(),
        .defaults = PreferencesDomain::standardUserDefaults(),
        .desktop = app.desktop,
        .timers = TimerScheduler::system(),
        .openInTerminal = app.openInTerminal,
        .openSettings =
            [router = QPointer<WindowRouter>(&router)] {
                // The QPointer is null once the router is gone, and the call then does nothing.
                if (router)
                    router->openSettings();
            },
        .installedClaudeVersion = &Compat::installedVersion,
        .syncShellWrappers = &syncShellWrappers,
        // The edits go on after the sheet and the window have gone, under the applier, which lives as long as the app
        // and tells the profile's page when they are done.
        .applyEdits = [](const Profile& profile,
                         bool running) { ProfileEditApplier::shared().applyNow(profile, running); },
    };
    // Parts came in by value, so the defaults filled in here do not show in the caller's copy.
    addImportParts(parts, app.emails, app.chooseFolder);
    if (!parts.page) {
        // The page services are built once per main window and reused for every page it opens. The
        // router is held by plain reference here, so it must outlive the view.
        parts.page = [&router, pageServices = appProfilePageServices(app)](
                         const QUuid& id, std::function<void()> onGone) -> std::unique_ptr<QWidget> {
            return createProfilePage(id, std::move(onGone), router, pageServices);
        };
    }
    return std::make_unique<RootView>(std::move(services), std::move(parts));
}

} // namespace quorvel
