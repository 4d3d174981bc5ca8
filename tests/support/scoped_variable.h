#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace quorvel::testsupport {

// Sets (or, with none, removes) one variable of this process's environment and puts back what it was when it goes.
// Through Qt's functions, which take the lock that Qt's own readers take: threads the test's subject left running
// (a bus connection, a background task) may read the environment while it changes, and a read racing an unguarded
// change can meet the freed list of variables.
class ScopedVariable final {
public:
    ScopedVariable(const char* name, const std::optional<QString>& value) : m_name(name) {
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        if (value)
            qputenv(name, value->toUtf8());
        else
            qunsetenv(name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable() {
        if (m_old)
            qputenv(m_name.constData(), *m_old);
        else
            qunsetenv(m_name.constData());
    }

private:
    QByteArray m_name;
    std::optional<QByteArray> m_old;
};

} // namespace quorvel::testsupport
