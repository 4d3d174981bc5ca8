#include "profiles/profile.h"
#include "runtime/shell/profile_variables.h"
#include "runtime/shell/shell_script.h"

#include <cstddef>
#include <cstdint>

using namespace quorvel;

// The record of a profile's variables reaches us through our environment, which whoever started us wrote. No record
// may crash the reader, and whatever it holds it may only ever name variables a script could have exported: it never
// turns into anything but names to leave out.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString record = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QSet<QString> fixed{QStringLiteral("CLAUDE_CONFIG_DIR"), QStringLiteral("QUORVEL_PROFILE"),
                              QString::fromLatin1(profileVariablesKey)};
    const QSet<QString> cleared = profileVariablesIn({{QString::fromLatin1(profileVariablesKey), record}}, {});
    for (const QString& name : cleared)
        if (!fixed.contains(name) && (!isExportableName(name) || !record.contains(name)))
            __builtin_trap();
    return 0;
}
