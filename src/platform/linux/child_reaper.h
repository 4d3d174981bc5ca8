#pragma once

#include "platform/linux/spawn.h"

#include <QObject>

#include <map>
#include <memory>

class QSocketNotifier;

namespace quorvel::proc {

// Reaps children that nobody waits for (a terminal window, say) as they end, so none lingers as a zombie.
class ChildReaper final : public QObject {
    Q_OBJECT

public:
    static ChildReaper& shared();

    explicit ChildReaper(QObject* parent = nullptr);
    ~ChildReaper() override;

    void adopt(SpawnedProcess process);

private:
    void reap(qint32 pid);

    struct Child {
        UniqueFd pidfd;
        std::unique_ptr<QSocketNotifier> notifier;
    };
    std::map<qint32, Child> m_children;
};

} // namespace quorvel::proc
