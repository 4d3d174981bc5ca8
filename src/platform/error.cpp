/*
 * Sets up the thrown errors: a plain Error leaves the path empty, so reason() falls back to the
 * message; a FileError has code 0.
 */
#include "platform/error.h"

namespace quorvel {

Error::Error(int code, const QString& message) : Error(code, message, QString(), QString()) {}

Error::Error(int code, const QString& message, const QString& path, const QString& reason)
    : std::runtime_error(message.toStdString()), m_code(code), m_message(message), m_path(path), m_reason(reason) {}

FileError::FileError(const QString& path, const QString& reason)
    : Error(0, QStringLiteral("%1: %2").arg(path, reason), path, reason) {}

} // namespace quorvel
