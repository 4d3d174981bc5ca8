// Claude Code's logs as another program left them: any bytes, whole or cut off, must be tallied without a crash, and
// read from a file in whole lines, a line longer than the limit left out, however the lines fall on the buffer.

#include "platform/file_ops.h"
#include "platform/file_reader.h"
#include "profiles/usage/usage_log.h"

#include <QByteArrayList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

// Small, so that blocks end and lines grow past the limit within short inputs.
constexpr qsizetype blockSize = 7;
constexpr qint64 lineLimit = 23;

// The input with every line longer than the limit (its line feed not counted) left out.
QByteArray linesWithinTheLimit(const QByteArray& input) {
    QByteArray kept;
    qsizetype start = 0;
    while (start < input.size()) {
        const qsizetype feed = input.indexOf('\n', start);
        const qsizetype end = feed < 0 ? input.size() : feed + 1;
        if ((feed < 0 ? end : feed) - start <= lineLimit)
            kept += input.mid(start, end - start);
        start = end;
    }
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    using namespace quorvel::TokenUsage;
    const auto* bytes = reinterpret_cast<const char*>(data);
    // Every stamp counts, so every line that parses reaches the sums.
    LogTally tally(std::numeric_limits<qint64>::min(), 0);
    tally.add(QByteArrayView(bytes, qsizetype(size)));
    parseInternetTime(std::string_view(bytes, size));

    static const QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/log.jsonl");
    const QByteArray input(bytes, qsizetype(size));
    files::writeAtomically(path, input);
    FileReader reader(blockSize);
    QByteArray handedOver;
    const bool read = reader.readLines(path, lineLimit, [&handedOver](QByteArrayView block) {
        // Every block but the file's last ends a line.
        if (!handedOver.isEmpty() && !handedOver.endsWith('\n'))
            __builtin_trap();
        handedOver += block.toByteArray();
    });
    if (!read || handedOver != linesWithinTheLimit(input))
        __builtin_trap();
    return 0;
}
