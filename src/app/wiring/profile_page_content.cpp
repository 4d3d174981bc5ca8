/*
 * Builds the page of one profile and connects the signals of its model to action objects that work
 * on the app's shared stores and engine. createProfilePage makes the view, then passes it and its
 * model to one wiring function per group of controls. Requests travel from the model to the
 * actions, and results such as a busy state come back through the model's setters. Sections are
 * made here and handed to the view. The removal is the one action object that all pages share, so
 * its reports are filtered by profile id.
 */
#include "app/wiring/profile_page_content.h"

#include "app/shell/window_router.h"
#include "app/wiring/app_windows.h"
#include "platform/desktop_services.h"
#include "platform/prompter_hook.h"
#include "platform/timer_scheduler.h"
#include "profiles/data/copy_progress.h"
#include "profiles/data/profile_data.h"
#include "profiles/profile_store.h"
#include "runtime/app_copy/profile_jobs.h"
#include "runtime/engine/engine.h"
#include "windows/main/profile_actions/copy_from_actions.h"
#include "windows/main/profile_actions/data_source_actions.h"
#include "windows/main/profile_actions/data_source_section.h"
#include "windows/main/profile_actions/dock_actions.h"
#include "windows/main/profile_actions/duplicate_dialog.h"
#include "windows/main/profile_actions/engine_access.h"
#include "windows/main/removal/delete_source_section.h"
#include "windows/main/removal/profile_removal.h"
#include "windows/main/removal/removal_services.h"
#include "windows/profile_page/profile_page_model.h"
#include "windows/profile_page/profile_page_services.h"
#include "windows/profile_page/profile_page_view.h"
#include "windows/setup/setup_section.h"

#include <QPointer>

namespace quorvel {
namespace {

// The removal outlives every page: its wait for a profile to quit goes on when the page goes.
ProfileRemoval& sharedRemoval() {
    // Both statics are built on the first call, the quitter first because the removal is
    // constructed with it.
    static EngineQuitter quitter(Engine::shared());
    // Nothing deletes this object, so references to it captured by a page's connections stay good
    // until the process ends.
    static ProfileRemoval* const removal =
        new ProfileRemoval(ProfileStore::shared(), CopyProgress::shared(), SharedEngineAccess::shared(), quitter,
                           ProfileTeardown::system(), TimerScheduler::system(), ProfileJobs::shared());
    return *removal;
}

// Measures the page's folders again and calls done once both sizes are in; a page that goes first never calls back.
SizeRefresh refreshSizesOf(ProfilePageModel& model) {
    // The pointer turns null when the model is destroyed, so a refresh asked for after that
    // returns at once. The profile argument is ignored: the model measures its own.
    return [model = QPointer<ProfilePageModel>(&model)](const Profile&, std::function<void()> done) {
        if (!model)
            return;
        // The slot has to disconnect itself, but its handle exists only after connect returns.
        // Both sides therefore share a heap object that is filled in by the assignment below.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(model, &ProfilePageModel::sizesMeasured, model, [connection, done] {
            // Disconnecting first makes done run once per request. Otherwise each later
            // measurement of the same model would call it again.
            QObject::disconnect(*connection);
            done();
        });
        // Started only after the connection is made, so that a sizesMeasured sent from inside this
        // call is not missed.
        model->refreshSizes();
    };
}

void wireDockActions(ProfilePageView& view, ProfilePageModel& model) {
    auto* dock = new DockActions(SharedEngineAccess::shared(), ProfileJobs::shared(), DockEnvironment::forApp(), &view);
    QObject::connect(&model, &ProfilePageModel::addToDockRequested, dock, &DockActions::addToDock);
    QObject::connect(&model, &ProfilePageModel::removeFromDockRequested, dock, &DockActions::removeFromDock);
    QObject::connect(&model, &ProfilePageModel::createLauncherRequested, dock, &DockActions::createLauncher);
    // The state is read from dock when its signal arrives. With the model as context, the
    // connection ends when either object goes, so neither captured pointer is used after that.
    QObject::connect(dock, &DockActions::launcherMadeChanged, &model,
                     [&model, dock] { model.setLauncherMade(dock->launcherMade()); });
    QObject::connect(dock, &DockActions::dockTickChanged, &model, &ProfilePageModel::raiseDockTick);
    QObject::connect(dock, &DockActions::busyChanged, &model, [&model, dock] { model.setDockBusy(dock->busy()); });
}

void wireCopies(ProfilePageView& view, ProfilePageModel& model) {
    auto* copies = new CopyFromActions(ProfileStore::shared(), ProfileData::shared(), CopyProgress::shared(),
                                       SharedEngineAccess::shared(), refreshSizesOf(model), &view);
    QObject::connect(&model, &ProfilePageModel::copyPluginsRequested, copies, &CopyFromActions::copyPluginsFrom);
    QObject::connect(&model, &ProfilePageModel::copyExtensionsRequested, copies, &CopyFromActions::copyExtensionsFrom);
    QObject::connect(&model, &ProfilePageModel::copySetupRequested, copies, &CopyFromActions::copySetupFrom);
    QObject::connect(&model, &ProfilePageModel::copySessionsRequested, copies, &CopyFromActions::copySessionsFrom);
}

void wireDataSource(ProfilePageView& view, ProfilePageModel& model) {
    // The dialog callback holds the page weakly: once the page has gone, askDuplicateName gets a
    // null pointer instead of a dangling one.
    auto* sources = new DataSourceActions(
        ProfileStore::shared(), ProfileData::shared(), CopyProgress::shared(), SharedEngineAccess::shared(),
        PrompterHook::shared(),
        [page = QPointer<ProfilePageView>(&view)](const QString& proposed) { return askDuplicateName(page, proposed); },
        refreshSizesOf(model), &view);
    QObject::connect(&model, &ProfilePageModel::duplicateRequested, sources, &DataSourceActions::duplicate);
    auto* section = new DataSourceSection(*sources, ProfileStore::shared());
    // Reads the id and the running state from the model on each call, so the section gets the
    // values of that moment and not those from the time of wiring.
    auto follow = [&model, section] { section->showProfile(model.profileId(), model.isRunning()); };
    QObject::connect(&model, &ProfilePageModel::changed, section, follow);
    // The signal tells only of later changes, so the first state is pushed by hand.
    follow();
    view.setDataSourceSection(section);
}

void wireRemoval(ProfilePageView& view, ProfilePageModel& model) {
    ProfileRemoval& removal = sharedRemoval();
    QObject::connect(&model, &ProfilePageModel::removeRequested, &model, [&model, &removal](const Profile& profile) {
        removal.confirmAndRemove(profile.id, PrompterHook::shared());
        model.setConfirmDelete(false);
    });
    // The sender outlives the pages and reports to each open one. The id check lets only the page
    // of the removed profile react, and the model as context drops the connection when its page
    // goes.
    QObject::connect(&removal, &ProfileRemoval::removed, &model, [&model](const QUuid& id) {
        if (id == model.profileId())
            model.profileRemoved();
    });
    // Unlike the data source section, which is given the id again at each change, this one gets it
    // once, here.
    view.setDeleteSourceSection(new DeleteSourceSection(model.profileId(), ProfileStore::shared(),
                                                        CopyProgress::shared(), SharedEngineAccess::shared(),
                                                        PrompterHook::shared()));
}

void wireSetupSummary(ProfilePageView& view, ProfilePageModel& model, WindowRouter& router) {
    // Without a profile there is nothing to summarise, and the page is left without a setup
    // section.
    const std::optional<Profile> profile = model.profile();
    if (!profile)
        return;
    auto* section = new SetupSection(*profile);
    // When the model no longer has a profile, the section keeps the last one it was given.
    QObject::connect(&model, &ProfilePageModel::changed, section, [&model, section] {
        if (const std::optional<Profile> shown = model.profile())
            section->setProfile(*shown);
    });
    // The router is the receiver and is also held weakly, so a request made after it has gone does
    // nothing.
    QObject::connect(section, &SetupSection::openSetupRequested, &router,
                     [router = QPointer<WindowRouter>(&router)](const QUuid& id) {
                         if (router)
                             router->openSetup(id);
                     });
    view.setSetupSection(section);
}

} // namespace

// The view lives on the heap, so the references to it and its model that the wiring captures stay
// valid when ownership passes to the caller.
std::unique_ptr<ProfilePageView> createProfilePage(const QUuid& profileId, std::function<void()> onGone,
                                                   WindowRouter& router, ProfilePageServices services) {
    auto view = std::make_unique<ProfilePageView>(profileId, std::move(onGone), std::move(services));
    ProfilePageModel& model = view->model();
    wireDockActions(*view, model);
    wireCopies(*view, model);
    wireDataSource(*view, model);
    wireRemoval(*view, model);
    wireSetupSummary(*view, model, router);
    return view;
}

// Starts from the system services and replaces three of them. Two of the replacements keep a
// reference to the desktop object, which must therefore outlive every page that uses the returned
// services.
ProfilePageServices appProfilePageServices(const AppWindowServices& app) {
    ProfilePageServices services = ProfilePageServices::system();
    DesktopServices& desktop = app.desktop;
    services.openInTerminal = app.openInTerminal;
    services.revealFolder = [&desktop](const QString& folder) { revealFolder(folder, desktop); };
    services.copyText = [&desktop](const QString& text) { desktop.copyText(text); };
    return services;
}

} // namespace quorvel
