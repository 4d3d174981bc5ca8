#pragma once

#include <QObject>

#include <chrono>
#include <functional>

namespace quorvel {

// Waits without blocking the thread: looks at done up to checks times, interval apart, stopping as soon as it
// answers true, then calls then (whether or not done ever answered true). Nothing is called once context is gone.
void pollUntil(QObject* context, int checks, std::chrono::milliseconds interval, std::function<bool()> done,
               std::function<void()> then);

} // namespace quorvel
