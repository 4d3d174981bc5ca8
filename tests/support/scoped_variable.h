#pragma once

#include <QByteArray>
#include <QString>

#include <cstdlib>
#include <optional>

namespace quorvel::testsupport {

// Sets (or, with none, removes) one variable of this process's environment and puts back what it was when it goes.
class ScopedVariable final {
public:
    ScopedVariable(const char* name, const std::optional<QString>& value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = QByteArray(old);
        if (value)
            ::setenv(name, value->toUtf8().constData(), 1);
        else
            ::unsetenv(name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable() {
        if (m_old)
            ::setenv(m_name.constData(), m_old->constData(), 1);
        else
            ::unsetenv(m_name.constData());
    }

private:
    QByteArray m_name;
    std::optional<QByteArray> m_old;
};

} // namespace quorvel::testsupport
