#pragma once

#include "platform/linux/spawn.h"

#include <QObject>
#include <QTimer>

#include <map>
#include <memory>

class QSocketNotifier;

namespace quorvel::proc {

// Reaps children that nobody waits for (a terminal window, say) as they end, so none lingers as a zombie. A child
// is watched through its process descriptor; where the kernel gave none, a poll looks for it every pollIntervalMs.
class ChildReaper final : public QObject {
    Q_OBJECT

public:
    static ChildReaper& shared();

    explicit ChildReaper(int pollIntervalMs = 1000, QObject* parent = nullptr);
    ~ChildReaper() override;

    void adopt(SpawnedProcess process);

private:
    void reap(qint32 pid);
    void poll();

    struct Child {
        UniqueFd pidfd;
        std::unique_ptr<QSocketNotifier> notifier;
    };
    std::map<qint32, Child> m_children;
    // Runs only while a child without a process descriptor is left.
    QTimer m_pollTimer;
};

} // namespace quorvel::proc
