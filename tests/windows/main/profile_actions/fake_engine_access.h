#pragma once

#include "profiles/profile.h"
#include "windows/main/profile_actions/engine_access.h"

#include <QSet>
#include <QStringList>
#include <QUuid>

namespace quorvel::testsupport {

// Answers from the running profiles and busy folders the test sets, and keeps every notice posted.
class FakeEngineAccess final : public EngineAccess {
public:
    bool isRunning(const Profile& profile) const override { return running.contains(profile.id); }
    bool isDesktopFolderInUse(const QString& desktopDir) const override { return busyFolders.contains(desktopDir); }
    void post(const QString& notice) override { notices.append(notice); }

    QString lastNotice() const { return notices.isEmpty() ? QString() : notices.last(); }

    QSet<QUuid> running;
    QSet<QString> busyFolders;
    QStringList notices;
};

} // namespace quorvel::testsupport
