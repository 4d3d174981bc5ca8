/*
 * Decodes the raw arguments and reports failures; fail hands its status back so that main can
 * report and exit in one return statement.
 */
#include "platform/tools/cli.h"

#include <QFile>

#include <cstdio>

namespace quorvel::cli {

QStringList arguments(int argc, char* argv[]) {
    QStringList result;
    for (int i = 1; i < argc; ++i)
        result.append(QFile::decodeName(argv[i]));
    return result;
}

int fail(const char* program, const QString& message, int status) {
    std::fprintf(stderr, "%s: %s\n", program, message.toLocal8Bit().constData());
    return status;
}

} // namespace quorvel::cli
