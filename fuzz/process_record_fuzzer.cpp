#include "runtime/claude/process_inspection.h"

#include <cstddef>
#include <cstdint>

using namespace quorvel;

// A process record comes from another process's memory: any bytes at all.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray record(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<ProcessArgsAndEnv> parsed = parseProcessRecord(record);
    if (parsed) {
        // Every string the parser gives back was a NUL-free run of the record.
        for (const QString& arg : parsed->args)
            if (arg.contains(QChar(u'\0')))
                __builtin_trap();
    }
    return 0;
}
