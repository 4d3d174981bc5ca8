#pragma once

#include "profiles/profile.h"
#include "profiles/usage/token_usage.h"
#include "runtime/engine/isolation_check.h"
#include "windows/profile_page/profile_page_services.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class AccountEmails;
class PageEngine;
class ProfileEditApplier;
class ProfileStore;
class UIRequests;

// The buttons of the page's header.
enum class HeaderAction { bringToFront, quit, open, openInTerminal };

struct HeaderButton {
    HeaderAction action;
    QString title;
    QString symbol;
    bool prominent = false;
    bool enabled = true;

    friend bool operator==(const HeaderButton&, const HeaderButton&) = default;
};

// Everything one profile's page shows and does. The profile is looked up by id in the store on every use and every
// edit goes through the store; the model keeps only view state. While the store has no such profile the page is
// empty: it offers nothing and starts no task. The folder sizes and token counts are measured in the background;
// a result that arrives after the page moved on (other folders, another profile) is dropped.
//
// The actions built elsewhere (Dock, launcher, copies, duplicating, removing) are announced as signals carrying
// the profile; their controllers report back through setLauncherMade, raiseDockTick, refreshSizes and
// profileRemoved.
class ProfilePageModel final : public QObject {
    Q_OBJECT

public:
    ProfilePageModel(const QUuid& profileId, std::function<void()> onGone, ProfileStore& store, PageEngine& engine,
                     AccountEmails& emails, UIRequests& requests, ProfileEditApplier& applier,
                     ProfilePageServices services, QObject* parent = nullptr);
    ~ProfilePageModel() override;

    QUuid profileId() const { return m_profileId; }
    // Shows another profile: the view state starts afresh and the tasks run for the new profile.
    void setProfileId(const QUuid& id);

    // The stored profile, or none: then the page is empty.
    std::optional<Profile> profile() const;
    bool isRunning() const;
    bool isPending() const;
    // The profile's app copy is older than the installed Claude: the version banner shows.
    bool isOutdated() const;

    // Header.
    std::optional<QString> email() const;
    QList<HeaderButton> headerButtons() const;
    void trigger(HeaderAction action);
    // "Restart to Update" and "Restart to Apply the New Icon".
    void restart();

    // "Manage".
    bool showsForceQuit() const { return isRunning(); }
    void forceQuit();
    void revealDesktopData();
    void revealCodeData();
    // "Remove Profile…": opens the remove confirmation.
    void requestRemove();
    bool confirmDelete() const { return m_confirmDelete; }
    // The confirmation closed.
    void setConfirmDelete(bool shown);
    // The removal flow removed the profile: tells the main window, which clears its selection.
    void profileRemoved();

    // "Isolation — private to this profile": none while measuring.
    std::optional<qint64> desktopSize() const { return m_desktopSize; }
    std::optional<qint64> codeSize() const { return m_codeSize; }
    // Measures both folders again, one after the other; for actions that changed what they hold.
    void refreshSizes();

    // Settings: each is saved at once and applied once the edits have settled.
    void setName(const QString& name);
    void setDockIcon(DockIconStyle style);
    void setColor(ProfileColor color);
    void setSymbol(const QString& symbol);
    void setOpenAtStart(bool open);
    void setNotes(const QString& notes);
    void addEnvVar();
    void setEnvKey(const QUuid& varId, const QString& key);
    void setEnvValue(const QUuid& varId, const QString& value);
    // Saved and applied like the edits above, so that the wrappers and the app copy stop passing the variable on.
    void removeEnvVar(const QUuid& varId);
    // Git identity: saved and the shell wrappers rewritten at once, without the delayed apply.
    QString gitName() const;
    QString gitEmail() const;
    void setGitName(const QString& name);
    void setGitEmail(const QString& email);

    // "Usage (logged by Claude Code)": none while the logs are read.
    std::optional<TokenUsage::Totals> usage() const { return m_usage; }
    // "<output> output · <input> input tokens" of today and of the last 7 days.
    static QString usageLine(qint64 output, qint64 input);

    // "Isolation check": none before the first run.
    const std::optional<QList<IsolationCheck::Item>>& checks() const { return m_checks; }
    void verifyIsolation();

    // "Shortcuts".
    QString shellCommand() const;
    void copyShellCommand();
    // The profile's app copy and launcher app, each only while it is a Dock tile. Read when the page opens, when the
    // Dock's file changes, after a Dock or launcher action and after an apply of the profile's edits; never while
    // the user types.
    QStringList dockEntries() const { return m_dockEntries; }
    QString launcherTitle() const;
    bool launcherMade() const { return m_launcherMade; }
    void setLauncherMade(bool made);
    // The Dock changed: the page works out its Dock entries and its launcher again.
    void raiseDockTick();
    // A Dock or launcher action waits for its turn or runs: the page offers none meanwhile.
    bool dockBusy() const { return m_dockBusy; }
    void setDockBusy(bool busy);
    // The sources of the copy-from menus: every other profile, in the store's order.
    QList<Profile> otherProfiles() const;
    // Plugins, extensions and sessions cannot be copied into, nor the profile duplicated, while it runs.
    bool stoppedOnlyActionsEnabled() const { return !isRunning(); }

    void addToDock();
    void removeFromDock();
    void createLauncher();
    void copyPluginsFrom(const Profile& source);
    void copyExtensionsFrom(const Profile& source);
    void copySetupFrom(const Profile& source);
    void copySessionsFrom(const Profile& source);
    void duplicate();

signals:
    // Anything the page shows changed.
    void changed();
    // Both folder sizes are in, after a measuring that was not overtaken by another.
    void sizesMeasured();

    // The remove confirmation is to be shown for the profile.
    void removeRequested(const quorvel::Profile& profile);
    void addToDockRequested(const quorvel::Profile& profile);
    void removeFromDockRequested(const quorvel::Profile& profile);
    void createLauncherRequested(const quorvel::Profile& profile);
    void copyPluginsRequested(const quorvel::Profile& source, const quorvel::Profile& target);
    void copyExtensionsRequested(const quorvel::Profile& source, const quorvel::Profile& target);
    void copySetupRequested(const quorvel::Profile& source, const quorvel::Profile& target);
    void copySessionsRequested(const quorvel::Profile& source, const quorvel::Profile& target);
    void duplicateRequested(const quorvel::Profile& profile);

private:
    // readDock without telling the view, for callers that tell it themselves; true when something changed.
    bool readDockQuietly();
    void storeChanged();
    void takeRemoveRequest();
    void resetViewState();
    void restartTasks();
    void measureSizes(const Profile& profile);
    void loadUsage(const Profile& profile);
    // Writes a field of the stored profile and schedules the apply; nothing when the profile is gone.
    void edit(const std::function<void(Profile&)>& change);
    void editVar(const QUuid& varId, const std::function<void(EnvVar&)>& change);
    void setGitIdentity(const QString& firstKey, const QString& secondKey, const QString& text);
    // Reads the profile's Dock tiles and launcher again; tells the view when they changed.
    void readDock();

    QUuid m_profileId;
    std::function<void()> m_onGone;
    ProfileStore& m_store;
    PageEngine& m_engine;
    AccountEmails& m_emails;
    UIRequests& m_requests;
    ProfileEditApplier& m_applier;
    ProfilePageServices m_services;

    std::optional<qint64> m_desktopSize;
    std::optional<qint64> m_codeSize;
    std::optional<TokenUsage::Totals> m_usage;
    std::optional<QList<IsolationCheck::Item>> m_checks;
    bool m_confirmDelete = false;
    bool m_launcherMade = false;
    bool m_dockBusy = false;
    QStringList m_dockEntries;
    bool m_hasLauncher = false;

    // What the two measuring tasks were last started for; none while the profile is missing.
    std::optional<QString> m_sizesKey;
    std::optional<QString> m_usageKey;
    // Raised by every start: a result whose run is not the latest is dropped.
    quint64 m_sizesRun = 0;
    quint64 m_usageRun = 0;
};

} // namespace quorvel
