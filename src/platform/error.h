#pragma once

#include <QString>

#include <stdexcept>

namespace quorvel {

// The error every fallible operation throws. The domain is fixed; the code says which operation failed and the
// message is shown to the user as it stands.
class Error : public std::runtime_error {
public:
    static constexpr const char* domain = "Quorvel";

    Error(int code, const QString& message);

    int code() const noexcept { return m_code; }
    QString message() const { return m_message; }

private:
    int m_code;
    QString m_message;
};

// A file-system operation failed; the message is the system's own text for it.
class FileError : public Error {
public:
    FileError(const QString& path, const QString& reason);

    // The system's text alone, without the path.
    QString reason() const { return m_reason; }

private:
    QString m_reason;
};

} // namespace quorvel
