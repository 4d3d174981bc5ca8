#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>
#include <set>
#include <utility>

namespace quorvel {

class EngineAccess;
class ProfileJobs;
struct Profile;

// What the Dock actions ask of the rest of the app besides the Dock and launcher services themselves.
struct DockEnvironment {
    // The "per-profile icons" switch: pin the profile's own app copy rather than its launcher.
    std::function<bool()> useProfileIcons;
    // The installed Claude app, or none.
    std::function<std::optional<QString>()> claudeApp;
    // Shows the item selected in a file manager window.
    std::function<void(const QString& path)> reveal;
    // The profile as stored now; none once it has been removed.
    std::function<std::optional<Profile>(const QUuid& id)> profile;

    // The app's: the shared settings, the Claude app found on this machine, the desktop's file manager.
    static DockEnvironment forApp();
};

// The profile page's Dock and launcher actions. Each is one of the profile's jobs: it runs at the click, or once the
// profile's job that runs then (an apply of its edits) has finished, on the profile as stored when its turn comes,
// and tells the user the outcome through the engine's notice; a profile removed meanwhile ends it unnoticed. The
// app copy that "Add to Dock" pins is built in the background, once the Dock was found readable. An action whose page
// has gone meanwhile still runs and reports. From the click to the end of its job an action is busy, and a second
// click of it meanwhile is the same request.
class DockActions final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool launcherMade READ launcherMade NOTIFY launcherMadeChanged)
    Q_PROPERTY(int dockTick READ dockTick NOTIFY dockTickChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    DockActions(EngineAccess& engine, ProfileJobs& jobs, DockEnvironment environment, QObject* parent = nullptr);

    // A launcher was written from here; it stays so for the life of this object.
    bool launcherMade() const { return m_launcherMade; }
    // Grows after every change of the Dock made here, so that the page looks at the Dock entries again.
    int dockTick() const { return m_dockTick; }
    // An action asked for here waits for its turn or runs.
    bool busy() const { return !m_pending.empty(); }

    // Pins the profile's own app copy when per-profile icons are on and Claude is installed, else its launcher.
    void addToDock(const Profile& profile);
    // Unpins the profile's entries one by one.
    void removeFromDock(const Profile& profile);
    // Writes (or rewrites) the profile's launcher app and shows it in the file manager.
    void createLauncher(const Profile& profile);

signals:
    void launcherMadeChanged();
    void dockTickChanged();
    void busyChanged();

private:
    enum class Action { add, remove, launcher };
    using Job = std::function<void(const Profile& profile, std::function<void()> finished)>;

    // Queues the action as one of the profile's jobs unless the same one waits or runs already for the profile.
    void schedule(const QUuid& profileId, Action action, Job job);
    void actionEnded(const QUuid& profileId, Action action);
    void raiseDockTick();
    void noteLauncherMade();

    EngineAccess& m_engine;
    ProfileJobs& m_jobs;
    DockEnvironment m_environment;
    bool m_launcherMade = false;
    int m_dockTick = 0;
    std::set<std::pair<QUuid, Action>> m_pending;
};

} // namespace quorvel
