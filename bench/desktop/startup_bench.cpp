// The app's start on a desktop with a tray, against a bare Qt Widgets program that shows one tray icon: the time
// from the start until the tray host shows the item, and the resident memory five seconds later.
//   bench-startup [runs]

#include "app_home.h"
#include "bench_report.h"
#include "desktop_program.h"
#include "x_windows.h"

#include "tray_host.h"
#include "virtual_display.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

using namespace quorvel;

namespace {

constexpr double giveUpSeconds = 30;
constexpr int settleMs = 5000;

struct StartFigures {
    double seconds = 0;
    double residentMiB = 0;
};

// One start of the program: how long until the tray host shows its icon, and its memory a while later.
std::optional<StartFigures> measureStart(const QString& program, const QStringList& arguments,
                                         const testsupport::VirtualDisplay& display, bench::XWindows& windows) {
    const QByteArray instance = QFileInfo(program).fileName().toLocal8Bit();
    bench::DesktopProgram started(program, arguments, display);
    std::optional<double> shownAfter;
    while (!shownAfter && started.isRunning() && started.secondsSinceStart() < giveUpSeconds) {
        for (const bench::ShownWindow& window : windows.shown()) {
            if (window.instance == instance && window.container == "trayer")
                shownAfter = started.secondsSinceStart();
        }
        if (!shownAfter)
            ::usleep(2000);
    }
    if (!shownAfter) {
        std::fprintf(stderr, "%s showed no tray icon\n", qPrintable(program));
        return std::nullopt;
    }
    ::usleep(settleMs * 1000);
    const std::optional<double> resident = started.residentMiB();
    if (!resident)
        return std::nullopt;
    return StartFigures{*shownAfter, *resident};
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Starts each program once more than counted, alternating, and prints the medians.
int measureStarts(int runs) {
    const testsupport::VirtualDisplay display;
    const testsupport::TrayHost tray(display);
    bench::XWindows windows(display.name());
    if (display.name().isEmpty() || !tray.isReady() || !windows.isConnected()) {
        std::fprintf(stderr, "no virtual X server with a tray host\n");
        return 1;
    }
    const QString ours = QStringLiteral(QUORVEL_APP_PROGRAM);
    const QString floor = QStringLiteral(QUORVEL_FLOOR_PROGRAM);
    // The first start of each fills the disk cache and lets the app set up what it keeps between starts.
    QList<StartFigures> ourStarts;
    QList<StartFigures> floorStarts;
    for (int run = 0; run <= runs; ++run) {
        const auto our = measureStart(ours, {}, display, windows);
        const auto bare = measureStart(floor, {QStringLiteral("tray")}, display, windows);
        if (!our || !bare)
            return 1;
        std::printf("run %d: ours %.3f s %.1f MiB, floor %.3f s %.1f MiB%s\n", run, our->seconds, our->residentMiB,
                    bare->seconds, bare->residentMiB, run == 0 ? " (warm-up, not counted)" : "");
        std::fflush(stdout);
        if (run > 0) {
            ourStarts.append(*our);
            floorStarts.append(*bare);
        }
    }
    const auto medianOf = [](const QList<StartFigures>& starts, double StartFigures::*field) {
        QList<double> values;
        for (const StartFigures& start : starts)
            values.append(start.*field);
        return median(values);
    };
    const double ourMemory = medianOf(ourStarts, &StartFigures::residentMiB);
    const double floorMemory = medianOf(floorStarts, &StartFigures::residentMiB);
    std::printf("startup-memory: ours %.1f MiB, floor %.1f MiB, ratio %.2f\n", ourMemory, floorMemory,
                ourMemory / floorMemory);
    return bench::report(QStringLiteral("startup-time"), medianOf(ourStarts, &StartFigures::seconds),
                         medianOf(floorStarts, &StartFigures::seconds))
               ? 0
               : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    return bench::measureInAppHome(argc, argv, 5, measureStarts);
}
