/*
 * Polls through a chain of single-shot timers, each check scheduling the next. The callbacks sit
 * in shared pointers, so every link uses the same function objects and any state they keep.
 */
#include "platform/polling.h"

#include <QTimer>

#include <memory>

namespace quorvel {
namespace {

void check(QObject* context, int remaining, std::chrono::milliseconds interval,
           const std::shared_ptr<std::function<bool()>>& done, const std::shared_ptr<std::function<void()>>& then) {
    // With checks at 3, done is asked at once and after one and two intervals; after the third,
    // then runs without another look.
    if (remaining <= 0 || (*done)()) {
        (*then)();
        return;
    }
    QTimer::singleShot(interval, context, [context, remaining, interval, done, then] {
        check(context, remaining - 1, interval, done, then);
    });
}

} // namespace

void pollUntil(QObject* context, int checks, std::chrono::milliseconds interval, std::function<bool()> done,
               std::function<void()> then) {
    check(context, checks, interval, std::make_shared<std::function<bool()>>(std::move(done)),
          std::make_shared<std::function<void()>>(std::move(then)));
}

} // namespace quorvel
