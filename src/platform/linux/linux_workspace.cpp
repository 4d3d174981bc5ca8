#include "platform/linux/linux_workspace.h"

#include "platform/app_bundle.h"
#include "platform/error.h"
#include "platform/linux/proc_files.h"
#include "platform/linux/process_table.h"
#include "platform/linux/script_process.h"
#include "platform/linux/x11_window_activation.h"

#include <QFile>
#include <QSet>
#include <QSocketNotifier>

#include <csignal>
#include <utility>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel {
namespace {

// The first of a process and its ancestors that `application` takes for an application: a window or a request may
// come from a helper process of the application.
template <typename Application>
std::optional<RunningApplication> nearestApplication(qint32 pid, Application application) {
    for (int depth = 0; depth < 64 && pid > 0; ++depth) {
        if (std::optional<RunningApplication> app = application(pid))
            return app;
        const auto stat = proc::stat(pid);
        if (!stat)
            break;
        pid = stat->parentPid;
    }
    return std::nullopt;
}

std::optional<RunningApplication> applicationOwning(qint32 pid, const QList<RunningApplication>& apps) {
    return nearestApplication(pid, [&apps](qint32 each) -> std::optional<RunningApplication> {
        for (const RunningApplication& app : apps) {
            if (app.processIdentifier == each)
                return app;
        }
        return std::nullopt;
    });
}

} // namespace

LinuxWorkspace::LinuxWorkspace(std::unique_ptr<WindowActivation> windows, int pollIntervalMs, QObject* parent)
    : Workspace(parent), m_windows(std::move(windows)) {
    qRegisterMetaType<RunningApplication>();
    m_madeAt = proc::ticksSinceBoot();
    // A look at every process takes a few milliseconds that an app's start would wait for: it comes once the event
    // loop runs, or sooner when something needs it. A process that started in the same clock tick as the workspace
    // counts as started after it: at worst an application is reported launched that was already running.
    QMetaObject::invokeMethod(this, &LinuxWorkspace::knowEarlierApplications, Qt::QueuedConnection);
    connect(&m_pollTimer, &QTimer::timeout, this, &LinuxWorkspace::poll);
    m_pollTimer.start(pollIntervalMs);
}

void LinuxWorkspace::knowEarlierApplications() {
    if (!m_madeAt)
        return;
    const quint64 madeAt = *std::exchange(m_madeAt, std::nullopt);
    const QList<RunningApplication> apps = runningApplications();
    for (const RunningApplication& app : apps) {
        if (app.startTime < madeAt)
            m_known.insert({app.processIdentifier, app.startTime}, app);
    }
    if (const auto active = m_windows->activeProcess()) {
        if (const auto front = applicationOwning(*active, apps))
            m_frontmost = Identity{front->processIdentifier, front->startTime};
    }
}

LinuxWorkspace::~LinuxWorkspace() = default;

QList<RunningApplication> LinuxWorkspace::runningApplications() {
    return listApplications(CommandLines::kept);
}

QList<RunningApplication> LinuxWorkspace::listApplications(CommandLines commandLines) {
    // Most processes run from no bundle: each costs one readlink and one look-up, and nothing is kept of them but
    // what the next listing needs.
    const quint64 listing = ++m_listing;
    QList<proc::ProcessEntry> entries;
    QHash<qint32, RunningApplication> candidates;
    proc::LinkBuffer buffer;
    for (const qint32 pid : proc::processIds()) {
        Described* described = lookAt(pid, buffer, commandLines);
        if (!described)
            continue;
        described->listing = listing;
        // A process without a bundle is no application, nor the bundled parent of a helper.
        if (described->bundlePath.isEmpty())
            continue;
        entries.append({pid, described->parentPid, described->bundlePath});
        candidates.insert(pid, application(pid, *described));
    }
    m_described.removeIf([listing](const auto& entry) { return entry.value().listing != listing; });

    QList<RunningApplication> apps;
    for (const proc::ProcessEntry& entry : proc::applicationProcesses(entries))
        apps.append(candidates.value(entry.pid));
    return apps;
}

std::optional<RunningApplication> LinuxWorkspace::runningApplication(qint32 pid) {
    for (const RunningApplication& app : runningApplications()) {
        if (app.processIdentifier == pid)
            return app;
    }
    return std::nullopt;
}

std::optional<RunningApplication> LinuxWorkspace::frontmostApplication() {
    const auto active = m_windows->activeProcess();
    if (!active)
        return std::nullopt;
    // Only the window's process and its ancestors are looked at, not the whole process table: the engine asks at
    // every refresh.
    return nearestApplication(*active, [this](qint32 pid) { return applicationAt(pid); });
}

std::optional<RunningApplication> LinuxWorkspace::applicationAt(qint32 pid) {
    proc::LinkBuffer buffer;
    const Described* described = lookAt(pid, buffer);
    if (!described || described->bundlePath.isEmpty())
        return std::nullopt;
    const RunningApplication app = application(pid, *described);
    const qint32 parentPid = described->parentPid;
    // A helper: its parent runs from the same bundle.
    const Described* parent = lookAt(parentPid, buffer);
    if (parent && parent->bundlePath == app.bundleURL)
        return std::nullopt;
    return app;
}

RunningApplication LinuxWorkspace::application(qint32 pid, const Described& described) {
    RunningApplication app;
    app.processIdentifier = pid;
    app.startTime = described.startTime;
    app.bundleIdentifier = described.bundleIdentifier;
    app.bundleURL = described.bundlePath;
    app.executableURL = described.program;
    app.launchDate = proc::launchDate(described.startTime);
    return app;
}

bool LinuxWorkspace::isTerminated(const RunningApplication& app) {
    return !proc::isRunning(app.processIdentifier, app.startTime);
}

bool LinuxWorkspace::terminate(const RunningApplication& app) {
    return sendSignal(app, SIGTERM);
}

bool LinuxWorkspace::forceTerminate(const RunningApplication& app) {
    return sendSignal(app, SIGKILL);
}

bool LinuxWorkspace::activate(const RunningApplication& app) {
    return !isTerminated(app) && m_windows->activateProcess(app.processIdentifier);
}

RunningApplication LinuxWorkspace::openApplication(const QString& bundlePath, const OpenConfiguration& configuration) {
    const auto executable = bundle::executablePath(bundlePath);
    if (!executable)
        throw Error(ENOEXEC,
                    QStringLiteral("“%1” is not an application: its Info.plist names no executable.").arg(bundlePath));
    return start(*executable, bundlePath, configuration);
}

RunningApplication LinuxWorkspace::openAgain(const RunningApplication& app, const OpenConfiguration& configuration) {
    if (!app.bundleURL || isTerminated(app))
        throw Error(ESRCH, QStringLiteral("The application has quit."));
    // The bundle's executable, not the process's own file: for an app that is a script, that file is the
    // interpreter, which would take the arguments for its own.
    return openApplication(*app.bundleURL, configuration);
}

RunningApplication LinuxWorkspace::start(const QString& executable, const QString& bundlePath,
                                         const OpenConfiguration& configuration) {
    knowEarlierApplications();
    emit willLaunchApplication(bundlePath);
    proc::SpawnedProcess spawned =
        proc::spawn(executable, configuration.arguments,
                    proc::overlaidEnvironment(configuration.environment, configuration.clearedVariables));

    RunningApplication app;
    app.processIdentifier = spawned.pid;
    app.bundleURL = bundlePath;
    app.executableURL = executable;
    app.bundleIdentifier = bundle::identifier(bundlePath);
    // The child is not reaped before its descriptor says it ended, so its status line is still there.
    if (const auto stat = proc::stat(spawned.pid)) {
        app.startTime = stat->startTime;
        app.launchDate = proc::launchDate(stat->startTime);
    }
    m_known.insert({app.processIdentifier, app.startTime}, app);

    Child child{app, std::move(spawned.pidfd), nullptr};
    if (child.pidfd.isValid()) {
        child.notifier = std::make_unique<QSocketNotifier>(child.pidfd.get(), QSocketNotifier::Read);
        const qint32 pid = app.processIdentifier;
        connect(child.notifier.get(), &QSocketNotifier::activated, this, [this, pid] { reap(pid); });
    }
    m_children.emplace(app.processIdentifier, std::move(child));
    emit didLaunchApplication(app);
    return app;
}

void LinuxWorkspace::poll() {
    knowEarlierApplications();
    // Children without a process descriptor, and any whose notice is still queued, are reaped here.
    QList<qint32> children;
    for (const auto& [pid, child] : m_children)
        children.append(pid);
    for (const qint32 pid : children)
        reap(pid);

    const QList<RunningApplication> apps = listApplications(CommandLines::readAgain);
    QHash<Identity, RunningApplication> current;
    for (const RunningApplication& app : apps)
        current.insert({app.processIdentifier, app.startTime}, app);

    // An app opened here is reported terminated when it is reaped, so that no zombie is left behind by then.
    const QList<RunningApplication> known = m_known.values();
    for (const RunningApplication& app : known) {
        const auto child = m_children.find(app.processIdentifier);
        const bool unreapedChild = child != m_children.end() && child->second.app.sameProcess(app);
        if (!unreapedChild && !current.contains({app.processIdentifier, app.startTime}))
            forget(app);
    }
    for (const RunningApplication& app : apps) {
        const Identity identity{app.processIdentifier, app.startTime};
        if (!m_known.contains(identity)) {
            m_known.insert(identity, app);
            emit didLaunchApplication(app);
        }
    }

    std::optional<RunningApplication> front;
    if (const auto active = m_windows->activeProcess())
        front = applicationOwning(*active, apps);
    const std::optional<Identity> frontIdentity =
        front ? std::optional(Identity{front->processIdentifier, front->startTime}) : std::nullopt;
    if (frontIdentity != m_frontmost) {
        m_frontmost = frontIdentity;
        if (front)
            emit didActivateApplication(*front);
    }
}

void LinuxWorkspace::reap(qint32 pid) {
    const auto it = m_children.find(pid);
    if (it == m_children.end())
        return;
    const pid_t result = ::waitpid(pid, nullptr, WNOHANG);
    if (result == 0 || (result < 0 && errno == EINTR))
        return;
    const RunningApplication app = it->second.app;
    // The notifier may be the one whose signal is being delivered right now.
    if (QSocketNotifier* notifier = it->second.notifier.release()) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    m_children.erase(it);
    forget(app);
}

void LinuxWorkspace::forget(const RunningApplication& app) {
    if (m_known.remove({app.processIdentifier, app.startTime}))
        emit didTerminateApplication(app);
}

bool LinuxWorkspace::sendSignal(const RunningApplication& app, int signalNumber) {
    // Holding a descriptor of the process pins it: the id cannot pass to another process between the check and
    // the signal.
    const UniqueFd pidfd(int(::syscall(SYS_pidfd_open, app.processIdentifier, 0)));
    if (!pidfd.isValid() || isTerminated(app))
        return false;
    return ::syscall(SYS_pidfd_send_signal, pidfd.get(), signalNumber, nullptr, 0) == 0;
}

LinuxWorkspace::Described* LinuxWorkspace::lookAt(qint32 pid, proc::LinkBuffer& buffer, CommandLines commandLines) {
    if (const auto executable = proc::executableLink(pid, buffer))
        return describe(pid, *executable, commandLines);
    // Ended processes (zombies included) and kernel threads have no executable, and neither has a process that is
    // ending: an application seen before stays until it has ended as isTerminated sees it, so that a wait for its
    // end and the listing never disagree, and no second instance is opened beside one that is still closing.
    const auto known = m_described.find(pid);
    if (known != m_described.end() && !known->bundlePath.isEmpty() && proc::isRunning(pid, known->startTime))
        return &*known;
    // An app opened here is known by its start, whether or not a look saw it before it began to end.
    if (m_children.find(pid) != m_children.end())
        return describe(pid, {}, commandLines);
    return nullptr;
}

LinuxWorkspace::Described* LinuxWorkspace::describe(qint32 pid, QByteArrayView executable, CommandLines commandLines) {
    // A process seen before with the same executable and command line and no bundle is taken as the same process:
    // its status line, the costliest read of a listing, is read again only when either changed. Its command line
    // changes when it execs a bundle's script through the interpreter it already runs (a shell's `exec …/run`); the
    // poll reads it again. Should its id pass to a new process of the same executable, an application could only be
    // missed, never made up. A process that runs from a bundle has its start time read at every look instead: a new
    // process under its id is never taken for it.
    const auto known = m_described.find(pid);
    const bool sameExecutable = known != m_described.end() && known->executable == executable;
    if (sameExecutable && known->bundlePath.isEmpty() && commandLines == CommandLines::kept)
        return &*known;
    bool sameCommandLine = true;
    if (sameExecutable && known->bundlePath.isEmpty()) {
        const auto commandLine = proc::readFile(pid, "cmdline");
        sameCommandLine = !commandLine || *commandLine == known->commandLine;
        if (sameCommandLine)
            return &*known;
    }
    const auto stat = proc::stat(pid);
    if (!stat || stat->hasEnded())
        return nullptr;
    if (sameExecutable && sameCommandLine && known->startTime == stat->startTime)
        return &*known;

    Described described{executable.toByteArray(), 0, stat->startTime, stat->parentPid, {}, {}, std::nullopt, {}};
    const QString executablePath = QFile::decodeName(described.executable);
    const auto child = m_children.find(pid);
    if (child != m_children.end() && child->second.app.startTime == stat->startTime) {
        // An app opened here belongs to its bundle whatever it runs through: the program it was opened with until it
        // runs another of its bundle.
        described.bundlePath = child->second.app.bundleURL.value_or(QString());
        described.program = bundle::enclosingBundle(executablePath)
                                ? executablePath
                                : child->second.app.executableURL.value_or(QString());
    } else if (const auto bundlePath = bundle::enclosingBundle(executablePath)) {
        described.bundlePath = *bundlePath;
        described.program = executablePath;
    } else if (const auto commandLine = proc::readFile(pid, "cmdline")) {
        // In the middle of an exec the executable is already the new one while its arguments are not in place yet:
        // such a look tells nothing, and is not kept, so that the next look reads the process again.
        if (commandLine->isEmpty())
            return nullptr;
        described.commandLine = *commandLine;
        if (const auto script = proc::bundledScript(pid, executable, commandLine->split('\0'))) {
            described.bundlePath = bundle::enclosingBundle(*script).value_or(QString());
            described.program = *script;
        }
    }
    if (!described.bundlePath.isEmpty())
        described.bundleIdentifier = bundle::identifier(described.bundlePath);
    return &*m_described.insert(pid, described);
}

std::unique_ptr<Workspace> createWorkspace(int pollIntervalMs) {
    return std::make_unique<LinuxWorkspace>(createWindowActivation(), pollIntervalMs);
}

} // namespace quorvel
