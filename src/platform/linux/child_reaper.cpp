/*
 * Starts programs the app does not wait for and collects their exit status once they end.
 * startDetached spawns the program and hands it to the shared reaper, which watches its process
 * descriptor through a notifier or, without one, asks again on a timer. Both routes end in reap,
 * which drops the child from the map, and both need a running event loop.
 */
#include "platform/linux/child_reaper.h"

#include "platform/detached_process.h"

#include <QSocketNotifier>

#include <algorithm>
#include <sys/wait.h>

namespace quorvel::proc {

ChildReaper& ChildReaper::shared() {
    static ChildReaper reaper;
    return reaper;
}

ChildReaper::ChildReaper(int pollIntervalMs, QObject* parent) : QObject(parent) {
    m_pollTimer.setInterval(pollIntervalMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &ChildReaper::poll);
}

ChildReaper::~ChildReaper() = default;

void ChildReaper::adopt(SpawnedProcess process) {
    const qint32 pid = process.pid;
    Child child{std::move(process.pidfd), nullptr};
    if (child.pidfd.isValid()) {
        child.notifier = std::make_unique<QSocketNotifier>(child.pidfd.get(), QSocketNotifier::Read);
        connect(child.notifier.get(), &QSocketNotifier::activated, this, [this, pid] { reap(pid); });
    } else if (!m_pollTimer.isActive()) {
        m_pollTimer.start();
    }
    m_children.insert_or_assign(pid, std::move(child));
}

// The pids are gathered first because reap erases from m_children, which would invalidate the
// iterator of a loop over it.
void ChildReaper::poll() {
    QList<qint32> unwatched;
    for (const auto& [pid, child] : m_children)
        if (!child.notifier)
            unwatched.append(pid);
    for (const qint32 pid : unwatched)
        reap(pid);
    if (std::none_of(m_children.cbegin(), m_children.cend(), [](const auto& entry) { return !entry.second.notifier; }))
        m_pollTimer.stop();
}

void ChildReaper::reap(qint32 pid) {
    // With WNOHANG, 0 means the child still runs, so its entry stays. Any other result drops it,
    // even -1: a child already collected elsewhere would otherwise be polled for ever.
    if (::waitpid(pid, nullptr, WNOHANG) == 0)
        return;
    const auto it = m_children.find(pid);
    if (it == m_children.end())
        return;
    // The notifier is inside its own signal: switch it off before its descriptor closes, and let it go once the
    // signal returns.
    if (QSocketNotifier* notifier = it->second.notifier.release()) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    m_children.erase(it);
}

} // namespace quorvel::proc

namespace quorvel {

void startDetached(const QString& program, const QStringList& arguments, const QSet<QString>& clearedVariables,
                   const QMap<QString, QString>& variables) {
    proc::ChildReaper::shared().adopt(
        proc::spawn(program, arguments, proc::overlaidEnvironment(variables, clearedVariables)));
}

} // namespace quorvel
