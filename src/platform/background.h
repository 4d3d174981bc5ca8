#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <utility>

namespace quorvel {

// The message of a failure a background task raised: an Error's own message, else the exception's text.
QString failureMessage(const std::exception& failure);

// Runs work on the thread pool and hands its result to done on the thread of context, which is the main thread for
// every object of the app. Nothing is handed back once context is gone.
template <typename Work, typename Done>
QFuture<void> runInBackground(QObject* context, Work work, Done done) {
    return QtConcurrent::run(std::move(work)).then(context, std::move(done));
}

// The same; when the work or done throws, failed gets the message instead, also on context's thread.
template <typename Work, typename Done, typename Failed>
QFuture<void> runInBackground(QObject* context, Work work, Done done, Failed failed) {
    return runInBackground(context, std::move(work), std::move(done))
        .onFailed(context, [failed = std::move(failed)](const std::exception& e) { failed(failureMessage(e)); });
}

} // namespace quorvel
