/*
 * Backs the profile page: it looks the shown profile up in the store by id on each use, so a
 * profile that has been removed turns queries empty and actions into nothing. Changes from the
 * store, engine, account emails, applier and Dock file come in as signals and go out as changed().
 * Edits are saved and then handed to the applier, while larger operations such as copying or
 * removing are only announced as signals. Folder sizes and token usage are computed in the
 * background, and numbered runs keep late results of an earlier profile from showing.
 */
#include "windows/profile_page/profile_page_model.h"

#include "platform/number_format.h"
#include "profiles/profile_store.h"
#include "runtime/shell/shell_wrappers.h"
#include "services/profile_services/profile_services.h"
#include "ui/requests/ui_requests.h"
#include "windows/profile_page/file_change_watch.h"
#include "windows/profile_page/page_engine.h"
#include "windows/profile_page/profile_edit_applier.h"
#include "windows/profile_page/profile_edits.h"

#include <algorithm>
#include <memory>

namespace quorvel {
namespace {

// Joins both folders into one key, so that a change of either one starts the measuring of both
// again.
QString sizesKey(const Profile& profile) {
    return profile.desktopDir + profile.codeDir;
}

} // namespace

// The signals are connected before the first reads, so a change that arrives later is not missed.
// The store, engine, emails, requests and applier are held by reference and must outlive the
// model.
ProfilePageModel::ProfilePageModel(const QUuid& profileId, std::function<void()> onGone, ProfileStore& store,
                                   PageEngine& engine, AccountEmails& emails, UIRequests& requests,
                                   ProfileEditApplier& applier, ProfilePageServices services, QObject* parent)
    : QObject(parent), m_profileId(profileId), m_onGone(std::move(onGone)), m_store(store), m_engine(engine),
      m_emails(emails), m_requests(requests), m_applier(applier), m_services(std::move(services)) {
    connect(&m_store, &ProfileStore::profilesChanged, this, &ProfilePageModel::storeChanged);
    connect(&m_engine, &PageEngine::stateChanged, this, &ProfilePageModel::changed);
    connect(&m_emails, &AccountEmails::emailsChanged, this, &ProfilePageModel::changed);
    connect(&m_requests, &UIRequests::removeIDChanged, this, &ProfilePageModel::takeRemoveRequest);
    // A rename or an icon change moves the launcher and its tile only once the edits are applied.
    connect(&m_applier, &ProfileEditApplier::applied, this, [this](const QUuid& id) {
        if (id == m_profileId)
            readDock();
    });
    // An empty path means there is no Dock file to watch; the Dock state is then read again only
    // on the other occasions, such as a finished apply.
    if (!m_services.dockFile.isEmpty()) {
        auto* dock = new FileChangeWatch(m_services.dockFile, this);
        connect(dock, &FileChangeWatch::changed, this, &ProfilePageModel::readDock);
    }
    readDock();
    restartTasks();
    takeRemoveRequest();
}

ProfilePageModel::~ProfilePageModel() = default;

// Points the same model at another profile. What was found out about the old one is dropped before
// anything is read for the new one, and the Dock is read quietly because the changed() at the end
// covers it.
void ProfilePageModel::setProfileId(const QUuid& id) {
    if (id == m_profileId)
        return;
    m_profileId = id;
    resetViewState();
    readDockQuietly();
    restartTasks();
    takeRemoveRequest();
    emit changed();
}

std::optional<Profile> ProfilePageModel::profile() const {
    return m_store.profile(m_profileId);
}

bool ProfilePageModel::isRunning() const {
    return m_engine.runningIds().contains(m_profileId);
}

bool ProfilePageModel::isPending() const {
    return m_engine.pendingIds().contains(m_profileId);
}

bool ProfilePageModel::isOutdated() const {
    return m_engine.outdatedIds().contains(m_profileId);
}

std::optional<QString> ProfilePageModel::email() const {
    const std::optional<Profile> shown = profile();
    return shown ? m_emails.email(shown->desktopDir) : std::nullopt;
}

// Running is tested before pending, so a profile in both sets gets Bring to Front and Quit rather
// than Starting…. The terminal button comes last in each of the three states, and a profile that
// no longer exists has no buttons at all.
QList<HeaderButton> ProfilePageModel::headerButtons() const {
    if (!profile())
        return {};
    QList<HeaderButton> buttons;
    if (isRunning()) {
        buttons.append(
            {HeaderAction::bringToFront, QStringLiteral("Bring to Front"), QStringLiteral("macwindow"), true});
        buttons.append({HeaderAction::quit, QStringLiteral("Quit"), QStringLiteral("power")});
    } else if (isPending()) {
        buttons.append({HeaderAction::open, QStringLiteral("Starting…"), QStringLiteral("play.fill"), true, false});
    } else {
        buttons.append({HeaderAction::open, QStringLiteral("Open Claude"), QStringLiteral("play.fill"), true});
    }
    buttons.append(
        {HeaderAction::openInTerminal, QStringLiteral("Claude Code in Terminal"), QStringLiteral("terminal")});
    return buttons;
}

// Looks the profile up again instead of relying on the buttons shown, since it may have been
// removed between drawing and click.
void ProfilePageModel::trigger(HeaderAction action) {
    const std::optional<Profile> shown = profile();
    if (!shown)
        return;
    switch (action) {
    case HeaderAction::bringToFront:
        m_engine.bringToFront(*shown);
        break;
    case HeaderAction::quit:
        m_engine.quit(*shown);
        break;
    case HeaderAction::open:
        // The engine leaves a profile that is being opened alone; the disabled button says the same.
        if (!isPending())
            m_engine.open(*shown);
        break;
    case HeaderAction::openInTerminal:
        m_services.openInTerminal(*shown);
        break;
    }
}

void ProfilePageModel::restart() {
    if (const std::optional<Profile> shown = profile())
        m_engine.restart(*shown);
}

void ProfilePageModel::forceQuit() {
    if (const std::optional<Profile> shown = profile())
        m_engine.forceQuit(*shown);
}

void ProfilePageModel::revealDesktopData() {
    if (const std::optional<Profile> shown = profile())
        m_services.revealFolder(shown->desktopDir);
}

void ProfilePageModel::revealCodeData() {
    if (const std::optional<Profile> shown = profile())
        m_services.revealFolder(shown->codeDir);
}

void ProfilePageModel::requestRemove() {
    const std::optional<Profile> shown = profile();
    if (!shown)
        return;
    setConfirmDelete(true);
}

// Only the step from hidden to shown emits removeRequested, so calling this again while the
// confirmation is open does not ask a second time. Hiding it emits changed() alone.
void ProfilePageModel::setConfirmDelete(bool shown) {
    if (shown == m_confirmDelete)
        return;
    m_confirmDelete = shown;
    if (shown) {
        if (const std::optional<Profile> current = profile())
            emit removeRequested(*current);
    }
    emit changed();
}

// Clears the flag directly rather than through setConfirmDelete(), so no changed() goes out; the
// onGone callback, if there is one, is the only notice.
void ProfilePageModel::profileRemoved() {
    m_confirmDelete = false;
    if (m_onGone)
        m_onGone();
}

// Picks up a removal asked for elsewhere in the app, but only when it names the shown profile; a
// request for another profile stays in place for the model that shows it.
void ProfilePageModel::takeRemoveRequest() {
    if (!profile() || m_requests.removeID() != m_profileId)
        return;
    // Cleared before the confirmation opens, so the request is taken once. Should clearing it lead
    // back into this method, the id no longer matches and that call returns.
    m_requests.setRemoveID(std::nullopt);
    setConfirmDelete(true);
}

void ProfilePageModel::storeChanged() {
    restartTasks();
    emit changed();
}

void ProfilePageModel::resetViewState() {
    m_desktopSize.reset();
    m_codeSize.reset();
    m_usage.reset();
    m_checks.reset();
    m_confirmDelete = false;
    m_launcherMade = false;
}

// Starts background work only when the folders it depends on have changed, which makes it cheap to
// call on every store change. A rename leaves both keys equal and starts nothing, a new desktopDir
// measures the sizes again, and a new codeDir does that and also reloads the usage.
void ProfilePageModel::restartTasks() {
    const std::optional<Profile> shown = profile();
    const std::optional<QString> newSizesKey = shown ? std::optional(sizesKey(*shown)) : std::nullopt;
    const std::optional<QString> newUsageKey = shown ? std::optional(shown->codeDir) : std::nullopt;
    if (newSizesKey != m_sizesKey) {
        m_sizesKey = newSizesKey;
        // Whatever is still being measured belongs to what was shown before.
        ++m_sizesRun;
        if (shown)
            measureSizes(*shown);
    }
    if (newUsageKey != m_usageKey) {
        m_usageKey = newUsageKey;
        // loadUsage() raises the number again. This step matters when the profile is gone: nothing
        // new starts, yet a scan still under way must not deliver its result.
        ++m_usageRun;
        if (shown)
            loadUsage(*shown);
    }
}

void ProfilePageModel::refreshSizes() {
    if (const std::optional<Profile> shown = profile())
        measureSizes(*shown);
}

// Each call takes a new run number, and a result counts only while its number is the latest. If
// run 5 is busy with the first folder when a refresh starts run 6, the callback of run 5 sees the
// difference and returns, without storing a size or starting on its second folder.
void ProfilePageModel::measureSizes(const Profile& profile) {
    const quint64 run = ++m_sizesRun;
    m_desktopSize.reset();
    m_codeSize.reset();
    emit changed();
    // One folder after the other, so a page never measures two at once.
    auto desktop = std::make_shared<qint64>(0);
    // The work captures copies and the shared result but not the model, so it touches no member;
    // only the completion callback does. The result sits behind a shared pointer because this
    // method has returned before the two lambdas are done with it.
    m_services.inBackground(
        this, [measure = m_services.folderSize, folder = profile.desktopDir, desktop] { *desktop = measure(folder); },
        [this, run, desktop, codeDir = profile.codeDir] {
            if (run != m_sizesRun)
                return;
            // Shown at once, while the second folder is still being measured.
            m_desktopSize = *desktop;
            emit changed();
            auto code = std::make_shared<qint64>(0);
            m_services.inBackground(
                this, [measure = m_services.folderSize, codeDir, code] { *code = measure(codeDir); },
                [this, run, code] {
                    if (run != m_sizesRun)
                        return;
                    m_codeSize = *code;
                    emit changed();
                    // Sent only by a run that got through both folders without being replaced.
                    emit sizesMeasured();
                });
        });
}

// Follows the same scheme as the sizes but with its own counter, so that refreshing the sizes does
// not discard a usage scan under way.
void ProfilePageModel::loadUsage(const Profile& profile) {
    const quint64 run = ++m_usageRun;
    m_usage.reset();
    emit changed();
    auto totals = std::make_shared<TokenUsage::Totals>();
    m_services.inBackground(
        this, [scan = m_services.scanUsage, codeDir = profile.codeDir, totals] { *totals = scan(codeDir); },
        [this, run, totals] {
            if (run != m_usageRun)
                return;
            m_usage = *totals;
            emit changed();
        });
}

// Reads the stored profile, changes the copy and writes it back whole, so edits build on what is
// stored now. The save comes before the scheduling because the applier gets only the id and reads
// the store later. Values are not compared: setting the same name again still saves and restarts
// the delay.
void ProfilePageModel::edit(const std::function<void(Profile&)>& change) {
    std::optional<Profile> stored = profile();
    if (!stored)
        return;
    change(*stored);
    m_store.update(*stored);
    m_applier.schedule(stored->id);
}

void ProfilePageModel::setName(const QString& name) {
    edit([&](Profile& p) { p.name = name; });
}

void ProfilePageModel::setDockIcon(DockIconStyle style) {
    edit([&](Profile& p) { p.dockIcon = style; });
}

void ProfilePageModel::setColor(ProfileColor color) {
    edit([&](Profile& p) { p.color = color; });
}

void ProfilePageModel::setSymbol(const QString& symbol) {
    edit([&](Profile& p) { p.symbol = symbol; });
}

void ProfilePageModel::setOpenAtStart(bool open) {
    edit([&](Profile& p) { p.openAtStart = open; });
}

void ProfilePageModel::setNotes(const QString& notes) {
    edit([&](Profile& p) { p.notes = notes; });
}

void ProfilePageModel::addEnvVar() {
    edit([](Profile& p) { p.env.append(EnvVar{}); });
}

void ProfilePageModel::setEnvKey(const QUuid& varId, const QString& key) {
    editVar(varId, [&](EnvVar& var) { var.key = key; });
}

void ProfilePageModel::setEnvValue(const QUuid& varId, const QString& value) {
    editVar(varId, [&](EnvVar& var) { var.value = value; });
}

// Looks for the variable before calling edit(), because edit() saves and schedules whatever the
// change does.
void ProfilePageModel::editVar(const QUuid& varId, const std::function<void(EnvVar&)>& change) {
    const std::optional<Profile> stored = profile();
    const auto hasVar = [&](const EnvVar& var) { return var.id == varId; };
    // A row removed meanwhile is no edit: nothing is saved or applied.
    if (!stored || std::none_of(stored->env.cbegin(), stored->env.cend(), hasVar))
        return;
    edit([&](Profile& p) {
        for (EnvVar& var : p.env) {
            if (hasVar(var))
                change(var);
        }
    });
}

void ProfilePageModel::removeEnvVar(const QUuid& varId) {
    // Like any other edit, so that the wrappers and the copy stop passing the variable on.
    edit([&](Profile& p) { profile_edits::removeEnvVar(p, varId); });
}

// Reads the author variable only. A committer name that was set differently among the variables is
// not shown here, and setGitName() replaces it together with the author's.
QString ProfilePageModel::gitName() const {
    const std::optional<Profile> shown = profile();
    return shown ? profile_edits::envValue(*shown, QString::fromLatin1(profile_edits::gitAuthorName)) : QString();
}

QString ProfilePageModel::gitEmail() const {
    const std::optional<Profile> shown = profile();
    return shown ? profile_edits::envValue(*shown, QString::fromLatin1(profile_edits::gitAuthorEmail)) : QString();
}

void ProfilePageModel::setGitName(const QString& name) {
    setGitIdentity(QString::fromLatin1(profile_edits::gitAuthorName),
                   QString::fromLatin1(profile_edits::gitCommitterName), name);
}

void ProfilePageModel::setGitEmail(const QString& email) {
    setGitIdentity(QString::fromLatin1(profile_edits::gitAuthorEmail),
                   QString::fromLatin1(profile_edits::gitCommitterEmail), email);
}

void ProfilePageModel::setGitIdentity(const QString& firstKey, const QString& secondKey, const QString& text) {
    std::optional<Profile> stored = profile();
    if (!stored)
        return;
    profile_edits::setGitIdentity(*stored, firstKey, secondKey, text);
    m_store.update(*stored);
    // Comes after the update, because the wrappers are built from the list the store returns at
    // this point.
    m_services.syncShellWrappers(m_store.profiles());
}

QString ProfilePageModel::usageLine(qint64 output, qint64 input) {
    return format::integer(output) + QStringLiteral(" output · ") + format::integer(input) +
           QStringLiteral(" input tokens");
}

// Runs the check within the call, not in the background. The result stays until the next check or
// until the page moves to another profile, so it can be older than the profile's latest edits.
void ProfilePageModel::verifyIsolation() {
    const std::optional<Profile> shown = profile();
    if (!shown)
        return;
    m_checks = m_services.checkIsolation(*shown);
    emit changed();
}

QString ProfilePageModel::shellCommand() const {
    const std::optional<Profile> shown = profile();
    return shown ? claudeCommandName(*shown, m_store.profiles()) : QString();
}

void ProfilePageModel::copyShellCommand() {
    const QString command = shellCommand();
    // Without a profile the command is empty, and whatever was copied before is left alone.
    if (!command.isEmpty())
        m_services.copyText(command);
}

void ProfilePageModel::readDock() {
    if (readDockQuietly())
        emit changed();
}

// Updates the stored Dock state and returns whether it differed, leaving it to the caller to emit
// changed(). Without a profile the state is no entries and no launcher.
bool ProfilePageModel::readDockQuietly() {
    const std::optional<Profile> shown = profile();
    QStringList entries = shown ? m_services.dockEntries(*shown) : QStringList();
    const bool launcher = shown && m_services.hasLauncher(*shown);
    if (entries == m_dockEntries && launcher == m_hasLauncher)
        return false;
    m_dockEntries = std::move(entries);
    m_hasLauncher = launcher;
    return true;
}

QString ProfilePageModel::launcherTitle() const {
    // Either sign is enough: a launcher made from this page counts even if the last read did not
    // find it, until the flag is cleared or another profile is shown.
    const bool exists = m_launcherMade || m_hasLauncher;
    return exists ? QStringLiteral("Update Dock / Spotlight Launcher")
                  : QStringLiteral("Create Dock / Spotlight Launcher");
}

void ProfilePageModel::setLauncherMade(bool made) {
    if (made == m_launcherMade)
        return;
    m_launcherMade = made;
    // The result is ignored because the title depends on the flag as well, so changed() has to go
    // out even if the Dock state is the same.
    readDockQuietly();
    emit changed();
}

void ProfilePageModel::setDockBusy(bool busy) {
    if (busy == m_dockBusy)
        return;
    m_dockBusy = busy;
    emit changed();
}

// Emits even when the read finds nothing new, unlike readDock().
void ProfilePageModel::raiseDockTick() {
    readDockQuietly();
    emit changed();
}

QList<Profile> ProfilePageModel::otherProfiles() const {
    QList<Profile> others = m_store.profiles();
    others.removeIf([this](const Profile& p) { return p.id == m_profileId; });
    return others;
}

// Like the launcher, copy and duplicate actions below, this only emits a request carrying the
// profile as stored now; the work is left to whoever is connected.
void ProfilePageModel::addToDock() {
    if (const std::optional<Profile> shown = profile())
        emit addToDockRequested(*shown);
}

void ProfilePageModel::removeFromDock() {
    if (const std::optional<Profile> shown = profile())
        emit removeFromDockRequested(*shown);
}

void ProfilePageModel::createLauncher() {
    if (const std::optional<Profile> shown = profile())
        emit createLauncherRequested(*shown);
}

// Refused while the shown profile, which is the target, is running. The check is made at the
// moment of the call, so a receiver that waits before copying cannot rely on it still holding.
void ProfilePageModel::copyPluginsFrom(const Profile& source) {
    if (const std::optional<Profile> shown = profile(); shown && !isRunning())
        emit copyPluginsRequested(source, *shown);
}

void ProfilePageModel::copyExtensionsFrom(const Profile& source) {
    if (const std::optional<Profile> shown = profile(); shown && !isRunning())
        emit copyExtensionsRequested(source, *shown);
}

// Needs only an existing profile; a running one is accepted here, unlike in the plugin, extension
// and session copies.
void ProfilePageModel::copySetupFrom(const Profile& source) {
    if (const std::optional<Profile> shown = profile())
        emit copySetupRequested(source, *shown);
}

void ProfilePageModel::copySessionsFrom(const Profile& source) {
    if (const std::optional<Profile> shown = profile(); shown && !isRunning())
        emit copySessionsRequested(source, *shown);
}

// Here the shown profile is the source, and it must not be running when the request is made.
void ProfilePageModel::duplicate() {
    if (const std::optional<Profile> shown = profile(); shown && !isRunning())
        emit duplicateRequested(*shown);
}

} // namespace quorvel
