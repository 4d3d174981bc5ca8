#include "platform/error.h"

namespace quorvel {

Error::Error(int code, const QString& message)
    : std::runtime_error(message.toStdString()), m_code(code), m_message(message) {}

FileError::FileError(const QString& path, const QString& reason)
    : Error(0, QStringLiteral("%1: %2").arg(path, reason)), m_reason(reason) {}

} // namespace quorvel
