#include "platform/background.h"

#include "platform/error.h"

#include <QException>

namespace quorvel {

QString failureMessage(const std::exception& failure) {
    // The thread pool wraps every exception that is not a QException; the original is inside.
    const auto* wrapped = dynamic_cast<const QUnhandledException*>(&failure);
    if (wrapped && wrapped->exception()) {
        try {
            std::rethrow_exception(wrapped->exception());
        } catch (const std::exception& original) {
            return failureMessage(original);
        } catch (...) {
            return QStringLiteral("An unknown error occurred.");
        }
    }
    if (const auto* error = dynamic_cast<const Error*>(&failure))
        return error->message();
    return QString::fromLocal8Bit(failure.what());
}

QThreadPool& abandonablePool() {
    // Never destroyed: its destructor would wait for the work the app's end leaves behind.
    static QThreadPool* const pool = new QThreadPool;
    return *pool;
}

} // namespace quorvel
