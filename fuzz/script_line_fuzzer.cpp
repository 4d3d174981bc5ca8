#include "platform/linux/script_process.h"

#include <cstddef>
#include <cstdint>

using namespace quorvel;

// A script's first bytes and a process's command line come from other programs: any bytes at all. The input is the
// script's head, then a NUL byte pair, then the command line's NUL-separated arguments.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf(QByteArrayView("\0\0", 2));
    const QByteArray head = split < 0 ? input : input.first(split);
    const QList<QByteArray> commandLine = split < 0 ? QList<QByteArray>() : input.sliced(split + 2).split('\0');
    const std::optional<proc::Shebang> line = proc::parseShebang(head);
    if (!line)
        return 0;
    if (!line->interpreter.startsWith('/') || line->interpreter.contains(' ') || line->interpreter.contains('\n'))
        __builtin_trap();
    for (const proc::ScriptLaunch& launch : proc::scriptLaunches(*line)) {
        if (launch.program.isEmpty())
            __builtin_trap();
        const qsizetype position = proc::scriptPosition(commandLine, launch.leading);
        if (position < 1 || position > qMax(commandLine.size(), qsizetype(1)))
            __builtin_trap();
    }
    return 0;
}
