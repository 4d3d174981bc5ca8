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
    // The file or folder a file system's failure is about; empty for any other failure. Kept when the error is
    // copied as an Error, as a task's outcome holds it.
    QString path() const { return m_path; }
    // For a file system's failure the system's text alone, without the path; else the message.
    QString reason() const { return m_path.isEmpty() ? m_message : m_reason; }

protected:
    Error(int code, const QString& message, const QString& path, const QString& reason);

private:
    int m_code;
    QString m_message;
    QString m_path;
    QString m_reason;
};

// A file-system operation failed; the message is the path and the system's own text for it.
class FileError : public Error {
public:
    FileError(const QString& path, const QString& reason);
};

} // namespace quorvel
