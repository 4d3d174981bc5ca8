/*
 * Times work with an elapsed timer and prints the comparison of two times. Both median functions
 * collect samples through secondsFor, sort them and take the middle one; the printed ratio is a
 * result to read, not a limit that is enforced.
 */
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
    // At least one run is made even for 0 or less, since the median below indexes the list.
    for (int run = 0; run < std::max(runs, 1); ++run)
        times.append(secondsFor(work));
    std::sort(times.begin(), times.end());
    // With an even count this is the upper of the two middle samples: index 2 of 4.
    return times[times.size() / 2];
}

SideBySide medianSecondsSideBySide(int runs, const std::function<void()>& ours, const std::function<void()>& floor) {
    QList<double> ourTimes;
    QList<double> floorTimes;
    for (int run = 0; run < std::max(runs, 1); ++run) {
        ourTimes.append(secondsFor(ours));
        floorTimes.append(secondsFor(floor));
    }
    std::sort(ourTimes.begin(), ourTimes.end());
    std::sort(floorTimes.begin(), floorTimes.end());
    return {ourTimes[ourTimes.size() / 2], floorTimes[floorTimes.size() / 2]};
}

bool report(const QString& what, double ours, double floor) {
    // Written as a negation so that NaN is refused as well.
    if (!(ours > 0) || !(floor > 0)) {
        std::fprintf(stderr, "%s: measured nothing (ours %.6f s, floor %.6f s)\n", qUtf8Printable(what), ours, floor);
        return false;
    }
    std::printf("%s: ours %.6f s, floor %.6f s, ratio %.2f\n", qUtf8Printable(what), ours, floor, ours / floor);
    std::fflush(stdout);
    return true;
}

} // namespace quorvel::bench
