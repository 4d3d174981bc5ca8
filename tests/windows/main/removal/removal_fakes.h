/*
 * Test doubles that let a test steer a removal and see what it did. The engine answers from sets
 * the test fills and only notes what it is asked to do. The teardown writes each call to a list
 * and then hands it to the system teardown, so files really move. Because one list holds the calls
 * of every step, a test can compare their order as well as their arguments.
 */
#pragma once

#include "platform/error.h"
#include "profiles/profile.h"
#include "windows/main/profile_actions/engine_access.h"
#include "windows/main/removal/removal_services.h"

#include <QSet>
#include <QStringList>

#include <functional>

namespace quorvel::testsupport {

// An engine that runs the profiles the test names. onRefresh lets a profile quit after some refreshes.
class FakeRemovalEngine final : public EngineAccess, public ProfileQuitter {
public:
    bool isRunning(const Profile& profile) const override { return running.contains(profile.id); }
    // The profile stays in `running` until the test takes it out, for example from `onRefresh`.
    void quit(const Profile& profile) override { quits.append(profile.id); }
    void refresh() override {
        // Counted before the callback runs, so the first refresh passes 1.
        ++refreshes;
        if (onRefresh)
            onRefresh(refreshes);
    }
    bool isDesktopFolderInUse(const QString& desktopDir) const override { return foldersInUse.contains(desktopDir); }
    void post(const QString& notice) override { notices.append(notice); }

    QSet<QUuid> running;
    QSet<QString> foldersInUse;
    std::function<void(int refreshes)> onRefresh;
    int refreshes = 0;
    QList<QUuid> quits;
    QStringList notices;
};

// The real teardown, with every call recorded in order as "<step> <argument>" and chosen moves to the Trash failing.
class RecordingTeardown final : public ProfileTeardown {
public:
    void unpinFromDock(const QStringList& appPaths) override {
        calls.append(QStringLiteral("unpin ") + appPaths.join(u'|'));
        ProfileTeardown::system().unpinFromDock(appPaths);
    }
    void removeAppCopy(const Profile& profile) override {
        calls.append(QStringLiteral("removeAppCopy ") + profile.name);
        ProfileTeardown::system().removeAppCopy(profile);
    }
    void removeLauncher(const Profile& profile) override {
        calls.append(QStringLiteral("removeLauncher ") + profile.name);
        ProfileTeardown::system().removeLauncher(profile);
    }
    void moveToTrash(const QString& path) override {
        calls.append(QStringLiteral("trash ") + path);
        // The attempt is already in `calls`, and the throw comes before the real move, so the item
        // stays where it was.
        if (failingTrash.contains(path))
            throw FileError(path, QStringLiteral("Permission denied"));
        ProfileTeardown::system().moveToTrash(path);
    }
    void syncShellWrappers(const QList<Profile>& profiles) override {
        QStringList names;
        for (const Profile& profile : profiles)
            names.append(profile.name);
        // Profiles A and B give "sync A,B"; an empty list gives "sync " with its trailing space.
        calls.append(QStringLiteral("sync ") + names.join(u','));
        ProfileTeardown::system().syncShellWrappers(profiles);
    }

    QStringList calls;
    QSet<QString> failingTrash;
};

} // namespace quorvel::testsupport
