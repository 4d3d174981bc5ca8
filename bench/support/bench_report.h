#pragma once

#include <QString>

#include <functional>

// What every benchmark shares: timing a piece of work and printing the result line.
namespace quorvel::bench {

// The wall-clock seconds one run of work takes.
double secondsFor(const std::function<void()>& work);

// The median of the wall-clock seconds of several runs of work, so one slow run does not decide.
double medianSecondsFor(int runs, const std::function<void()>& work);

// The medians of the wall-clock seconds of several runs of ours and of the floor, taken in turns so that both see
// the same load on the machine.
struct SideBySide {
    double ours = 0;
    double floor = 0;
};
SideBySide medianSecondsSideBySide(int runs, const std::function<void()>& ours, const std::function<void()>& floor);

// Prints "<what>: ours <s> s, floor <s> s, ratio <ours/floor>" on standard output, and gives true. A side that
// took no time measured nothing (its samples were never taken): that is said on standard error instead, and gives
// false, so that the benchmark fails rather than print a ratio of nothing.
[[nodiscard]] bool report(const QString& what, double ours, double floor);

} // namespace quorvel::bench
