// The main thread's longest hold while the app does slow work, seen as a later start sees it: a hand-over to the
// running instance every 0.1 s, timed from the connection to the answer. Three cases, each against the same samples
// of the idle app in the same run (the floor): "Add to Dock" of a profile whose copy of a 400 MB Claude was never
// built, two copy checks with 20,000 folders in ~/Applications, and the start-up's recovery of an import cut off
// after 7,000 files.
//   bench-main-thread-hold [seconds of idle samples]

#include "bench_report.h"

#include "fixture_app.h"
#include "stored_profile.h"
#include "test_home.h"

#include "platform/file_ops.h"
#include "platform/item_identity.h"
#include "platform/property_list.h"
#include "profiles/app_paths.h"
#include "profiles/app_settings.h"
#include "profiles/data/background_recovery.h"
#include "profiles/data/operation_record.h"
#include "profiles/profile_store.h"
#include "runtime/app_copy/profile_jobs.h"
#include "runtime/engine/engine.h"
#include "services/single_instance/hand_over_message.h"
#include "services/single_instance/single_instance.h"
#include "windows/main/profile_actions/dock_actions.h"
#include "windows/main/profile_actions/engine_access.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace quorvel;

namespace {

constexpr int sampleMs = 100;

// Hands a link over every 0.1 s from a thread of its own and keeps each round trip, in seconds.
class Sampler final {
public:
    explicit Sampler(QString socket) : m_socket(std::move(socket)) {
        m_thread = std::thread([this] { run(); });
    }
    ~Sampler() {
        m_stop = true;
        m_thread.join();
    }
    // The longest round trip since the last call, and how many were taken.
    std::pair<double, int> take() {
        const std::lock_guard lock(m_mutex);
        const double longest = m_samples.empty() ? 0 : *std::max_element(m_samples.begin(), m_samples.end());
        const int count = int(m_samples.size());
        m_samples.clear();
        return {longest, count};
    }

private:
    void run() {
        const QByteArray message = encodeHandOver({QStringLiteral("quorvel://sample")});
        while (!m_stop) {
            QElapsedTimer timer;
            timer.start();
            QLocalSocket socket;
            socket.connectToServer(m_socket);
            bool answered = socket.waitForConnected(30000);
            if (answered) {
                socket.write(message);
                socket.waitForBytesWritten(30000);
                answered = socket.waitForReadyRead(30000);
            }
            const double seconds = timer.nsecsElapsed() / 1e9;
            if (answered) {
                const std::lock_guard lock(m_mutex);
                m_samples.push_back(seconds);
            }
            socket.abort();
            std::this_thread::sleep_for(std::chrono::milliseconds(sampleMs));
        }
    }

    QString m_socket;
    std::atomic<bool> m_stop = false;
    std::mutex m_mutex;
    std::vector<double> m_samples;
    std::thread m_thread;
};

class QuietEngineAccess final : public EngineAccess {
public:
    bool isRunning(const Profile&) const override { return false; }
    bool isDesktopFolderInUse(const QString&) const override { return false; }
    void post(const QString& notice) override { std::printf("  notice: %s\n", qPrintable(notice)); }
};

// Runs the loop until the condition holds; false when it does not within the time.
bool runUntil(const std::function<bool()>& done, int timeoutMs = 600000) {
    return QTest::qWaitFor(done, timeoutMs);
}

void writeDock(const QString& home) {
    QDir().mkpath(home + QStringLiteral("/Library/Preferences"));
    const QString safari = QStringLiteral("/Applications/Safari.app");
    const QVariantMap tile{
        {QStringLiteral("tile-data"),
         QVariantMap{{QStringLiteral("file-data"),
                      QVariantMap{{QStringLiteral("_CFURLString"),
                                   QUrl::fromLocalFile(safari + u'/').toString(QUrl::FullyEncoded)},
                                  {QStringLiteral("_CFURLStringType"), qlonglong(15)}}},
                     {QStringLiteral("file-label"), QStringLiteral("Safari")},
                     {QStringLiteral("file-type"), qlonglong(41)}}},
        {QStringLiteral("tile-type"), QStringLiteral("file-tile")},
    };
    plist::writeFile(home + QStringLiteral("/Library/Preferences/com.apple.dock.plist"),
                     QVariantMap{{QStringLiteral("persistent-apps"), QVariantList{tile}}}, plist::Format::Binary);
}

void writeBigFile(const QString& path, qint64 megabytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 131 + 7);
    for (qint64 written = 0; written < megabytes; ++written)
        file.write(block);
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/quorvel-bench-XXXXXX"));
    if (!root.isValid())
        return 2;
    const QString home = testsupport::enterTemporaryHome(root.path());
    QApplication app(argc, argv);
    const int idleSeconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5;

    const QString socket = root.path() + QStringLiteral("/s");
    SingleInstance instance(socket, root.path() + QStringLiteral("/s.lock"));
    if (!instance.claim())
        return 2;
    instance.startTakingHandOvers();
    Sampler sampler(socket);

    // The floor: the idle app.
    QTest::qWait(idleSeconds * 1000);
    const auto [idle, idleCount] = sampler.take();
    std::printf("idle: longest hand-over %.4f s of %d\n", idle, idleCount);

    // (a) Add to Dock with a copy of a 400 MB Claude never built.
    const QString claude = testsupport::makeFixtureApp(home + QStringLiteral("/Applications"));
    writeBigFile(claude + QStringLiteral("/Contents/Resources/app.asar"), 400);
    writeDock(home);
    AppSettings::shared().setUseProfileIcons(true);
    const Profile profile = testsupport::addStoredProfile(ProfileStore::shared(), QStringLiteral("Work"));
    QuietEngineAccess engineAccess;
    ProfileJobs jobs;
    DockActions dock(engineAccess, jobs,
                     {.useProfileIcons = [] { return true; },
                      .claudeApp = [claude] { return std::optional(claude); },
                      .reveal = [](const QString&) {},
                      .profile = [](const QUuid& id) { return ProfileStore::shared().profile(id); }});
    QTest::qWait(1000);
    sampler.take();
    dock.addToDock(profile);
    if (!runUntil([&] { return !dock.busy(); }))
        return 1;
    const auto [dockHold, dockCount] = sampler.take();
    if (!bench::report(QStringLiteral("add to Dock, longest hand-over of %1").arg(dockCount), dockHold, idle))
        return 1;

    // (b) Two copy checks with 20,000 folders in ~/Applications.
    for (int index = 0; index < 20000; ++index)
        QDir().mkpath(home + QStringLiteral("/Applications/Tree %1/bin").arg(index));
    Engine& engine = Engine::shared();
    // What making the engine queued (its first look at the running processes) is not part of a check.
    QTest::qWait(2000);
    sampler.take();
    const qint64 checks = engine.copyChecks();
    while (engine.copyChecks() < checks + 2) {
        engine.refresh();
        if (!runUntil([&] { return engine.copyChecks() >= checks + 2; }, 200) && engine.tick() > 100000)
            return 1;
    }
    const auto [checkHold, checkCount] = sampler.take();
    if (!bench::report(QStringLiteral("two copy checks, longest hand-over of %1").arg(checkCount), checkHold, idle))
        return 1;

    // (c) The recovery of an import cut off after 7,000 files.
    const QString cutOff = ProfileStore::shared().profilesRoot() + QStringLiteral("/claude");
    for (int index = 0; index < 7000; ++index) {
        const QString folder = cutOff + QStringLiteral("/desktop/%1").arg(index / 100);
        if (index % 100 == 0)
            QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/file %1").arg(index));
        file.open(QIODevice::WriteOnly);
        file.write("copied data");
    }
    QDir().mkpath(paths::operationsURL());
    QFile record(paths::operationsURL() + QStringLiteral("/cut-off.json"));
    record.open(QIODevice::WriteOnly);
    record.write(operationRecordToJson({.kind = OperationRecord::Kind::importCopy,
                                        .profile = QUuid::createUuid(),
                                        .profileName = QStringLiteral("Claude"),
                                        .sourceName = QStringLiteral("Claude"),
                                        .folders = {{cutOff, itemIdentity(cutOff)}}}));
    record.close();
    QTest::qWait(1000);
    sampler.take();
    bool recovered = false;
    QObject context;
    recoverDataOperationsInBackground(ProfileStore::shared(), paths::operationsURL(), &context,
                                      [&recovered](const QString&) { recovered = true; });
    if (!runUntil([&] { return recovered; }) || files::exists(cutOff))
        return 1;
    const auto [recoveryHold, recoveryCount] = sampler.take();
    return bench::report(QStringLiteral("recovery of a cut-off import, longest hand-over of %1").arg(recoveryCount),
                         recoveryHold, idle)
               ? 0
               : 1;
}
