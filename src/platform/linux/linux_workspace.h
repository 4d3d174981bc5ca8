#pragma once

#include "platform/linux/proc_files.h"
#include "platform/linux/spawn.h"
#include "platform/window_activation.h"
#include "platform/workspace.h"

#include <QHash>
#include <QTimer>

#include <map>
#include <memory>

class QSocketNotifier;

namespace quorvel {

// The workspace over /proc. A process belongs to bundle X.app when its executable, or the script its interpreter
// runs (proven by the script's "#!" line), lies in "X.app/Contents/MacOS". Notices come at once for the apps opened
// here and from a poll of the process table for all others. The apps opened here are children of this process: each is
// watched through a process descriptor and reaped as it ends, and reported terminated only then.
class LinuxWorkspace final : public Workspace {
    Q_OBJECT

public:
    explicit LinuxWorkspace(std::unique_ptr<WindowActivation> windows, int pollIntervalMs = 1000,
                            QObject* parent = nullptr);
    ~LinuxWorkspace() override;

    QList<RunningApplication> runningApplications() override;
    std::optional<RunningApplication> runningApplication(qint32 pid) override;
    std::optional<RunningApplication> frontmostApplication() override;
    bool isTerminated(const RunningApplication& app) override;
    bool terminate(const RunningApplication& app) override;
    bool forceTerminate(const RunningApplication& app) override;
    bool activate(const RunningApplication& app) override;
    RunningApplication openApplication(const QString& bundlePath, const OpenConfiguration& configuration) override;
    RunningApplication openAgain(const RunningApplication& app, const OpenConfiguration& configuration) override;

private:
    struct Identity {
        qint32 pid;
        quint64 startTime;
        friend bool operator==(const Identity&, const Identity&) = default;
        friend size_t qHash(const Identity& identity, size_t seed = 0) {
            return qHashMulti(seed, identity.pid, identity.startTime);
        }
    };
    // What is known of a process seen before, kept while its executable stays the same.
    struct Described {
        QByteArray executable;
        // The last listing of the process table that saw the process.
        quint64 listing = 0;
        quint64 startTime = 0;
        qint32 parentPid = 0;
        QString bundlePath;
        // The program of the bundle it runs (RunningApplication::executableURL).
        QString program;
        std::optional<QString> bundleIdentifier;
        // For a process outside any bundle, the command line it was judged by.
        QByteArray commandLine;
    };
    struct Child {
        RunningApplication app;
        UniqueFd pidfd;
        std::unique_ptr<QSocketNotifier> notifier;
    };

    // Whether a look reads again the command line of a process seen before without a bundle, to find one that has
    // since exec'd a bundle's script through the interpreter it already ran (its executable is then the same). Only
    // the poll does: a read per process would cost more than the rest of a listing, and the poll reports such an
    // app within its interval as it reports every app started elsewhere.
    enum class CommandLines { kept, readAgain };
    QList<RunningApplication> listApplications(CommandLines commandLines);
    RunningApplication start(const QString& executable, const QString& bundlePath,
                             const OpenConfiguration& configuration);
    // Takes the applications that were running when the workspace was made as known, without a notice, once; those
    // started since stay to be reported by the next poll.
    void knowEarlierApplications();
    void poll();
    void reap(qint32 pid);
    void forget(const RunningApplication& app);
    bool sendSignal(const RunningApplication& app, int signalNumber);
    // The process as an application, as a listing of the process table would give it; none when it is none.
    std::optional<RunningApplication> applicationAt(qint32 pid);
    // What is known of the process while it is still there (an application that is ending included); none otherwise.
    Described* lookAt(qint32 pid, proc::LinkBuffer& buffer, CommandLines commandLines = CommandLines::kept);
    // None when the process has ended.
    Described* describe(qint32 pid, QByteArrayView executable, CommandLines commandLines);
    static RunningApplication application(qint32 pid, const Described& described);

    std::unique_ptr<WindowActivation> m_windows;
    QTimer m_pollTimer;
    QHash<qint32, Described> m_described;
    quint64 m_listing = 0;
    // The applications reported as launched and not yet as terminated.
    QHash<Identity, RunningApplication> m_known;
    // When the workspace was made, in clock ticks since boot, the unit of a process's start time; none once the
    // applications running then are known.
    std::optional<quint64> m_madeAt;
    std::optional<Identity> m_frontmost;
    std::map<qint32, Child> m_children;
};

} // namespace quorvel
