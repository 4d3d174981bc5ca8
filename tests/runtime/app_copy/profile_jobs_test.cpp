#include "runtime/app_copy/profile_jobs.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace quorvel;

namespace {

// Jobs that record when they start and end only when the test ends them.
struct Recorder {
    ProfileJobs jobs;
    QStringList started;
    std::map<QString, std::function<void()>> running;

    ProfileJobs::Job job(const QString& name) {
        return [this, name](std::function<void()> finished) {
            started.append(name);
            running[name] = std::move(finished);
        };
    }
    void end(const QString& name) {
        const auto finished = running.at(name);
        running.erase(name);
        finished();
    }
};

TEST(ProfileJobs, OneProfilesJobsRunOneAtATimeInOrderAndANewerWaitingOneOfAKindTakesTheOldOnesPlace) {
    Recorder r;
    const QUuid work = QUuid::createUuid();
    const QUuid home = QUuid::createUuid();

    r.jobs.run(work, r.job(QStringLiteral("apply 1")), QStringLiteral("apply"));
    r.jobs.run(work, r.job(QStringLiteral("apply 2")), QStringLiteral("apply"));
    r.jobs.run(work, r.job(QStringLiteral("launcher")));
    r.jobs.run(work, r.job(QStringLiteral("apply 3")), QStringLiteral("apply"));
    r.jobs.run(work, r.job(QStringLiteral("dock")));
    r.jobs.run(work, r.job(QStringLiteral("dock again")));
    r.jobs.run(home, r.job(QStringLiteral("home apply")), QStringLiteral("apply"));
    // The running job is never replaced; another profile's does not wait.
    EXPECT_EQ(r.started, (QStringList{QStringLiteral("apply 1"), QStringLiteral("home apply")}));

    r.end(QStringLiteral("apply 1"));
    // The newest apply stands in the place of the one it replaced, ahead of the launcher write asked for after it.
    EXPECT_EQ(r.started.last(), QStringLiteral("apply 3"));
    r.end(QStringLiteral("apply 3"));
    r.end(QStringLiteral("launcher"));
    r.end(QStringLiteral("dock"));
    r.end(QStringLiteral("dock again"));
    EXPECT_EQ(r.started,
              (QStringList{QStringLiteral("apply 1"), QStringLiteral("home apply"), QStringLiteral("apply 3"),
                           QStringLiteral("launcher"), QStringLiteral("dock"), QStringLiteral("dock again")}));
    EXPECT_EQ(r.running.size(), 1u);

    // A job done at once lets the next start; one that says so twice lets it start only once.
    const auto twice = [&](std::function<void()> finished) {
        r.started.append(QStringLiteral("twice"));
        finished();
        finished();
    };
    r.jobs.run(work, r.job(QStringLiteral("before")));
    r.jobs.run(work, twice);
    r.jobs.run(work, r.job(QStringLiteral("after")));
    r.jobs.run(work, r.job(QStringLiteral("waiting")));
    r.end(QStringLiteral("before"));
    EXPECT_EQ(r.started.mid(6),
              (QStringList{QStringLiteral("before"), QStringLiteral("twice"), QStringLiteral("after")}));
    r.end(QStringLiteral("after"));
    EXPECT_EQ(r.started.last(), QStringLiteral("waiting"));
}

} // namespace
