#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <type_traits>
#include <utility>

namespace quorvel {

// The message of a failure a background task raised: an Error's own message, else the exception's text.
QString failureMessage(const std::exception& failure);

// The pool of background work that the app's end may cut off: reads whose result only a window shows (counts,
// lists, sizes) and work that a later start takes up again. It is not Qt's global pool, which painting uses too, so
// a read that never ends holds up neither painting nor the end of the app, which waits for the global pool only.
QThreadPool& abandonablePool();

// Runs work on the pool and hands its result to done, or the message of what it threw to failed, on the thread of
// context, which is the main thread for every object of the app. Nothing is handed back once context is gone; a
// result that cannot be copied then goes with the task's future. The hand-back goes through a watcher owned by
// context rather than QFuture::then(context, ...), which in Qt 6.4 asserts when the context dies before the work
// ends.
template <typename Work, typename Done, typename Failed>
auto runInPool(QThreadPool& pool, QObject* context, Work work, Done done, Failed failed) {
    using Result = std::invoke_result_t<Work>;
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, done = std::move(done), failed = std::move(failed)]() mutable {
                         watcher->deleteLater();
                         QFuture<Result> future = watcher->future();
                         try {
                             // Throws again whatever the work threw.
                             future.waitForFinished();
                         } catch (const std::exception& e) {
                             failed(failureMessage(e));
                             return;
                         }
                         if constexpr (std::is_void_v<Result>)
                             done();
                         else if constexpr (std::is_copy_constructible_v<Result>)
                             done(future.result());
                         else
                             // A result that owns what it holds (a descriptor, a lock) moves on: no copy stays behind.
                             done(future.takeResult());
                     });
    QFuture<Result> future = QtConcurrent::run(&pool, std::move(work));
    watcher->setFuture(future);
    return future;
}

// The same on Qt's global pool, whose work the app's end waits for: work that must end to keep data whole.
template <typename Work, typename Done, typename Failed>
auto runInBackground(QObject* context, Work work, Done done, Failed failed) {
    return runInPool(*QThreadPool::globalInstance(), context, std::move(work), std::move(done), std::move(failed));
}

// The same for work that reports its own failures; anything it throws all the same is logged.
template <typename Work, typename Done> auto runInPool(QThreadPool& pool, QObject* context, Work work, Done done) {
    return runInPool(pool, context, std::move(work), std::move(done),
                     [](const QString& message) { qWarning("A background task failed: %s", qUtf8Printable(message)); });
}

template <typename Work, typename Done> auto runInBackground(QObject* context, Work work, Done done) {
    return runInBackground(context, std::move(work), std::move(done), [](const QString& message) {
        qWarning("A background task failed: %s", qUtf8Printable(message));
    });
}

// For work whose follow-up must run however the work ended: then is called on context's thread once the work has
// returned or thrown, and what it threw is logged.
template <typename Work, typename Then>
auto runInPoolThenAlways(QThreadPool& pool, QObject* context, Work work, Then then) {
    static_assert(std::is_void_v<std::invoke_result_t<Work>>, "the work's result would be lost");
    return runInPool(pool, context, std::move(work), then, [then](const QString& message) {
        qWarning("A background task failed: %s", qUtf8Printable(message));
        then();
    });
}

template <typename Work, typename Then> auto runInBackgroundThenAlways(QObject* context, Work work, Then then) {
    return runInPoolThenAlways(*QThreadPool::globalInstance(), context, std::move(work), std::move(then));
}

} // namespace quorvel
