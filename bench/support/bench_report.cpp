#include "bench_report.h"

#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <cstdio>

namespace quorvel::bench {

double secondsFor(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

double medianSecondsFor(int runs, const std::function<void()>& work) {
    QList<double> times;
    for (int run = 0; run < std::max(runs, 1); ++run)
        times.append(secondsFor(work));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const QString& what, double ours, double floor) {
    std::printf("%s: ours %.6f s, floor %.6f s, ratio %.2f\n", qUtf8Printable(what), ours, floor,
                floor > 0 ? ours / floor : 0.0);
    std::fflush(stdout);
}

} // namespace quorvel::bench
