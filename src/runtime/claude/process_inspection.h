#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// The arguments a process was started with (the first is its program) and its environment.
struct ProcessArgsAndEnv {
    QStringList args;
    QMap<QString, QString> env;
};

// Reads a process afresh from the kernel; none when it does not exist, has ended or may not be inspected.
std::optional<ProcessArgsAndEnv> processArgsAndEnv(qint32 pid);

// Decodes a process record (see readProcessRecord). An empty argument ends the arguments early; the strings that
// follow are read as the environment, up to the first empty one. A truncated record gives the complete strings
// before its end.
std::optional<ProcessArgsAndEnv> parseProcessRecord(const QByteArray& record);

} // namespace quorvel
