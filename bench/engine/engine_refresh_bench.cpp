// One engine refresh with ten profile app copies running among about 500 processes, against the floor of one listing
// of /proc with one "exe" readlink per process; then the CPU the idle engine uses with its repeating refresh.

#include "bench_report.h"

#include "fixture_app.h"
#include "stored_profile.h"
#include "test_home.h"

#include "platform/linux/spawn.h"
#include "platform/workspace.h"
#include "runtime/app_copy/runtime_manager.h"
#include "runtime/engine/engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace quorvel;

namespace {

constexpr int copies = 10;
constexpr int processesWanted = 500;
constexpr int runs = 200;

int processCount() {
    return int(QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs).size());
}

// The unavoidable work of a refresh: every process's executable.
void listProcesses() {
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return;
    char path[sizeof "/proc/" + sizeof(dirent::d_name) + sizeof "/exe"];
    char target[4096];
    while (const dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        std::snprintf(path, sizeof path, "/proc/%s/exe", entry->d_name);
        [[maybe_unused]] const ssize_t length = ::readlink(path, target, sizeof target);
    }
    ::closedir(proc);
}

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/quorvel-bench-XXXXXX"));
    if (!root.isValid())
        return 2;
    const QString home = testsupport::enterTemporaryHome(root.path());
    QGuiApplication app(argc, argv);
    const int idleSeconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 60;

    const QString claude = testsupport::makeFixtureApp(home + QStringLiteral("/Applications"));
    QList<Profile> profiles;
    for (int index = 0; index < copies; ++index)
        profiles.append(
            testsupport::addStoredProfile(ProfileStore::shared(), QStringLiteral("Profile %1").arg(index + 1)));

    testsupport::ProcessGuard guard;
    // Starts the copies and reaps them; it never looks at the process table itself, so the idle figure is the
    // engine's alone.
    const std::unique_ptr<Workspace> launcher = createWorkspace(24 * 3600 * 1000);
    for (const Profile& profile : profiles) {
        RuntimeManager::build(profile, claude);
        const RunningApplication started = launcher->openApplication(
            RuntimeManager::copyAppPath(profile),
            {{QStringLiteral("--user-data-dir=") + profile.desktopDir}, profile.environment(), {}});
        guard.add(started.processIdentifier);
        testsupport::waitForFixtureRecord(started.processIdentifier);
    }
    for (int count = processCount(); count < processesWanted; ++count)
        guard.add(
            proc::spawn(QStringLiteral("/bin/sleep"), {QStringLiteral("600")}, proc::overlaidEnvironment({})).pid);
    std::printf("processes: %d, profile copies running: %d\n", processCount(), copies);

    Engine& engine = Engine::shared();
    engine.refresh();
    if (engine.running().size() != copies) {
        std::fprintf(stderr, "expected %d running profiles, the engine maps %lld\n", copies,
                     qlonglong(engine.running().size()));
        return 1;
    }
    // The median leaves out the app-copy check that every tenth refresh adds.
    const bench::SideBySide times = bench::medianSecondsSideBySide(
        runs, [&engine] { engine.refresh(); }, listProcesses);

    engine.start();
    const double cpuBefore = cpuSeconds();
    QTimer::singleShot(idleSeconds * 1000, &app, &QCoreApplication::quit);
    QCoreApplication::exec();
    const double cpu = cpuSeconds() - cpuBefore;
    std::printf("idle engine: %.3f s of CPU in %d s, %.3f%% of a core\n", cpu, idleSeconds, 100.0 * cpu / idleSeconds);
    // The ratio comes last, as every benchmark ends.
    return bench::report(QStringLiteral("engine refresh"), times.ours, times.floor) ? 0 : 1;
}
