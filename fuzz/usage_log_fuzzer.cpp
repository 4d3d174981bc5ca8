// Claude Code's logs as another program left them: any bytes, whole or cut off, must be tallied without a crash.

#include "profiles/usage/usage_log.h"

#include <cstddef>
#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel::TokenUsage;
    const auto* bytes = reinterpret_cast<const char*>(data);
    // Every stamp counts, so every line that parses reaches the sums.
    LogTally tally(std::numeric_limits<qint64>::min(), 0);
    tally.add(QByteArrayView(bytes, qsizetype(size)));
    parseInternetTime(std::string_view(bytes, size));
    return 0;
}
