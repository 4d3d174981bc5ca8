#include "platform/linux/child_reaper.h"

#include "platform/detached_process.h"

#include <QSocketNotifier>

#include <sys/wait.h>

namespace quorvel::proc {

ChildReaper& ChildReaper::shared() {
    static ChildReaper reaper;
    return reaper;
}

ChildReaper::ChildReaper(QObject* parent) : QObject(parent) {}

ChildReaper::~ChildReaper() = default;

void ChildReaper::adopt(SpawnedProcess process) {
    const qint32 pid = process.pid;
    Child child{std::move(process.pidfd), nullptr};
    if (child.pidfd.isValid()) {
        child.notifier = std::make_unique<QSocketNotifier>(child.pidfd.get(), QSocketNotifier::Read);
        connect(child.notifier.get(), &QSocketNotifier::activated, this, [this, pid] { reap(pid); });
    }
    m_children.insert_or_assign(pid, std::move(child));
}

void ChildReaper::reap(qint32 pid) {
    if (::waitpid(pid, nullptr, WNOHANG) == 0)
        return;
    const auto it = m_children.find(pid);
    if (it == m_children.end())
        return;
    // The notifier is inside its own signal: switch it off before its descriptor closes, and let it go once the
    // signal returns.
    QSocketNotifier* notifier = it->second.notifier.release();
    notifier->setEnabled(false);
    notifier->deleteLater();
    m_children.erase(it);
}

} // namespace quorvel::proc

namespace quorvel {

void startDetached(const QString& program, const QStringList& arguments) {
    proc::ChildReaper::shared().adopt(proc::spawn(program, arguments, proc::overlaidEnvironment({})));
}

} // namespace quorvel
