// /etc/environment and /etc/login.defs are written by the system's packages and its administrator, and a login shell
// prints whatever its startup and logout files print: no content may crash the readers, and what they accept must be a
// search path of absolute folders with no control character in it.
#include "platform/search_path.h"
#include "runtime/shell/login_shell.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

void requireCheckedPath(const std::optional<QString>& path) {
    if (!path)
        return;
    if (path->isEmpty())
        __builtin_trap();
    for (const QString& folder : path->split(u':')) {
        if (!folder.startsWith(u'/'))
            __builtin_trap();
        for (const QChar c : folder)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    requireCheckedPath(quorvel::searchpath::inEnvironmentFile(bytes));
    requireCheckedPath(quorvel::searchpath::inLoginDefs(bytes, "ENV_PATH"));
    requireCheckedPath(quorvel::searchpath::checked(QString::fromUtf8(bytes)));
    // The markers are two fixed words here; what lies between them never holds the closing one on a line of its own.
    if (const std::optional<QByteArray> answer = quorvel::markedAnswer(bytes, "BEGIN", "END")) {
        if (!bytes.contains("BEGIN\n") || answer->contains("\nEND\n") || answer->size() > bytes.size())
            __builtin_trap();
    }
    return 0;
}
