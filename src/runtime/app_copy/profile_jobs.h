#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <deque>
#include <functional>
#include <map>

namespace quorvel {

// One job per profile at a time. The edits, launcher writes and Dock changes of one profile each read the launcher
// and the Dock as the one before left them, so they run in the order asked, each once the one before has finished;
// jobs of different profiles do not wait for each other. All on the main thread.
class ProfileJobs final : public QObject {
    Q_OBJECT

public:
    // A job calls finished once it is over, on the main thread: at once for work done there, or when its background
    // work has been handed back. A job that never calls it holds up its profile's later jobs.
    using Job = std::function<void(std::function<void()> finished)>;

    // The app's jobs.
    static ProfileJobs& shared();

    explicit ProfileJobs(QObject* parent = nullptr);
    ~ProfileJobs() override;

    // Runs the job now when the profile has none running, else after the jobs asked for before it. With a kind, a
    // job of that kind still waiting for the profile gives its place in the line to this one, so that a burst of
    // edits that arrives while one is applied is applied once more, not once per edit.
    void run(const QUuid& profileId, Job job, const QString& kind = {});

private:
    struct Waiting {
        QString kind;
        Job job;
    };
    struct Line {
        bool running = false;
        std::deque<Waiting> waiting;
    };

    void startNext(const QUuid& profileId);

    std::map<QUuid, Line> m_lines;
};

} // namespace quorvel
