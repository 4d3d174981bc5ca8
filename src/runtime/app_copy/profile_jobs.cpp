/*
 * Keeps a line of waiting jobs per profile: run adds to it, startNext takes the front job, and
 * that job's finished callback starts the following one. A line exists only while its profile has
 * work.
 */
#include "runtime/app_copy/profile_jobs.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <utility>

namespace quorvel {

ProfileJobs& ProfileJobs::shared() {
    static ProfileJobs* const jobs = new ProfileJobs(qApp);
    return *jobs;
}

ProfileJobs::ProfileJobs(QObject* parent) : QObject(parent) {}

ProfileJobs::~ProfileJobs() = default;

void ProfileJobs::run(const QUuid& profileId, Job job, const QString& kind) {
    Line& line = m_lines[profileId];
    if (!kind.isEmpty()) {
        const auto same = std::find_if(line.waiting.begin(), line.waiting.end(),
                                       [&](const Waiting& waiting) { return waiting.kind == kind; });
        if (same != line.waiting.end()) {
            // With A and B waiting, a new job of A's kind runs before B in A's place. The running
            // job has already left the queue, so it is never replaced.
            same->job = std::move(job);
            return;
        }
    }
    line.waiting.push_back({kind, std::move(job)});
    if (!line.running)
        startNext(profileId);
}

void ProfileJobs::startNext(const QUuid& profileId) {
    const auto line = m_lines.find(profileId);
    if (line->second.waiting.empty()) {
        m_lines.erase(line);
        return;
    }
    // The job is moved out before it is called, because one that finishes at once re-enters
    // startNext, which may erase the line.
    const Job job = std::move(line->second.waiting.front().job);
    line->second.waiting.pop_front();
    line->second.running = true;
    // A second call of finished must not start a job while another runs.
    auto over = std::make_shared<bool>(false);
    job([jobs = QPointer<ProfileJobs>(this), profileId, over] {
        if (!jobs || std::exchange(*over, true))
            return;
        jobs->m_lines.at(profileId).running = false;
        jobs->startNext(profileId);
    });
}

} // namespace quorvel
