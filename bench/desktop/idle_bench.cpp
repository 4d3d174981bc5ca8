// The CPU the idle app uses, against a bare Qt Widgets program: first with only the tray item (the floor shows one
// tray icon), then with the main window open (on a desktop without a tray the app opens it at start; the floor
// shows one window). Both run side by side and are measured over the same span once their start has settled.
//   bench-idle [seconds measured per case]

#include "app_home.h"
#include "bench_report.h"
#include "desktop_program.h"
#include "x_windows.h"

#include "tray_host.h"
#include "virtual_display.h"

#include <QFileInfo>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace quorvel;

namespace {

constexpr double giveUpSeconds = 30;
constexpr int settleSeconds = 10;

using Shows = std::function<bool(const bench::ShownWindow&)>;

std::optional<bench::ShownWindow> waitUntilShown(const bench::DesktopProgram& program, const QString& path,
                                                 bench::XWindows& windows, const Shows& shows) {
    const QByteArray instance = QFileInfo(path).fileName().toLocal8Bit();
    while (program.isRunning() && program.secondsSinceStart() < giveUpSeconds) {
        for (const bench::ShownWindow& window : windows.shown()) {
            if (window.instance == instance && shows(window))
                return window;
        }
        ::usleep(20'000);
    }
    std::fprintf(stderr, "%s showed nothing\n", qPrintable(path));
    return std::nullopt;
}

// Runs the app and the floor side by side on the display and prints the CPU each used over the span.
bool measureIdle(const QString& what, const testsupport::VirtualDisplay& display, const QString& floorMode,
                 const Shows& shows, bool focusOurs, int seconds) {
    bench::XWindows windows(display.name());
    const QString ours = QStringLiteral(QUORVEL_APP_PROGRAM);
    const QString floor = QStringLiteral(QUORVEL_FLOOR_PROGRAM);
    const bench::DesktopProgram our(ours, {}, display);
    const bench::DesktopProgram bare(floor, {floorMode}, display);
    const auto ourWindow = waitUntilShown(our, ours, windows, shows);
    const auto floorWindow = waitUntilShown(bare, floor, windows, shows);
    if (!ourWindow || !floorWindow)
        return false;
    // A window a user opened has the keyboard, so its focused field, if any, shows its cursor.
    if (focusOurs)
        windows.focus(*ourWindow);
    ::sleep(settleSeconds);
    const auto ourBefore = our.cpuSeconds();
    const auto floorBefore = bare.cpuSeconds();
    ::sleep(unsigned(seconds));
    const auto ourAfter = our.cpuSeconds();
    const auto floorAfter = bare.cpuSeconds();
    if (!ourBefore || !floorBefore || !ourAfter || !floorAfter) {
        std::fprintf(stderr, "a program ended while it was measured\n");
        return false;
    }
    const double ourCpu = *ourAfter - *ourBefore;
    const double floorCpu = *floorAfter - *floorBefore;
    std::printf("%s: ours %.3f%% of a core, floor %.3f%% of a core, over %d s\n", qPrintable(what),
                100 * ourCpu / seconds, 100 * floorCpu / seconds, seconds);
    return bench::report(what, ourCpu, floorCpu);
}

int measure(int seconds) {
    {
        const testsupport::VirtualDisplay display;
        const testsupport::TrayHost tray(display);
        if (display.name().isEmpty() || !tray.isReady()) {
            std::fprintf(stderr, "no virtual X server with a tray host\n");
            return 1;
        }
        const auto inTray = [](const bench::ShownWindow& window) { return window.container == "trayer"; };
        if (!measureIdle(QStringLiteral("idle-tray CPU"), display, QStringLiteral("tray"), inTray, false, seconds))
            return 1;
    }
    const testsupport::VirtualDisplay display;
    if (display.name().isEmpty()) {
        std::fprintf(stderr, "no virtual X server\n");
        return 1;
    }
    const auto topLevel = [](const bench::ShownWindow& window) {
        return window.container.isEmpty() && window.geometry.width() >= 300;
    };
    return measureIdle(QStringLiteral("idle-window CPU"), display, QStringLiteral("window"), topLevel, true, seconds)
               ? 0
               : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    return bench::measureInAppHome(argc, argv, 60, measure);
}
