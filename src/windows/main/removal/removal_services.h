#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

class Engine;
struct Profile;

// What removing a profile needs of the engine beyond the data actions' access to it: asking a profile to quit and
// looking again at what runs.
class ProfileQuitter {
public:
    ProfileQuitter() = default;
    virtual ~ProfileQuitter() = default;
    ProfileQuitter(const ProfileQuitter&) = delete;
    ProfileQuitter& operator=(const ProfileQuitter&) = delete;

    // Asks the profile to quit; returns at once.
    virtual void quit(const Profile& profile) = 0;
    // Re-reads the running applications.
    virtual void refresh() = 0;
};

// The shared engine as the removal asks it.
class EngineQuitter final : public ProfileQuitter {
public:
    explicit EngineQuitter(Engine& engine) : m_engine(engine) {}

    void quit(const Profile& profile) override;
    void refresh() override;

private:
    Engine& m_engine;
};

// The system work of removing a profile, one call per step, so that a test can see what was done and in which order.
class ProfileTeardown {
public:
    ProfileTeardown() = default;
    virtual ~ProfileTeardown() = default;
    ProfileTeardown(const ProfileTeardown&) = delete;
    ProfileTeardown& operator=(const ProfileTeardown&) = delete;

    // Takes every Dock tile of these apps out, in one write of the Dock's list when one was pinned.
    virtual void unpinFromDock(const QStringList& appPaths) = 0;
    // Deletes the profile's app copy; failures are ignored.
    virtual void removeAppCopy(const Profile& profile) = 0;
    // Deletes the profile's launcher app; failures are ignored.
    virtual void removeLauncher(const Profile& profile) = 0;
    // Moves the item to the user's Trash. Throws Error with the reason when it cannot.
    virtual void moveToTrash(const QString& path) = 0;
    // Rewrites the shell commands of these profiles and deletes those of any other.
    virtual void syncShellWrappers(const QList<Profile>& profiles) = 0;

    // The real operations.
    static ProfileTeardown& system();
};

} // namespace quorvel
