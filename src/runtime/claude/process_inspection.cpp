/*
 * Splits the raw record of a process into its arguments and environment. processArgsAndEnv fetches
 * the record and passes it to parseProcessRecord, which walks one position forward through the
 * count, a leading string with its NUL padding, the arguments and the variables.
 */
#include "runtime/claude/process_inspection.h"

#include "platform/process_record.h"

#include <cstring>

namespace quorvel {
namespace {

// Reads the NUL-terminated string at position; none when the record ends before its NUL.
std::optional<QByteArray> takeString(const QByteArray& record, qsizetype& position) {
    const qsizetype nul = record.indexOf('\0', position);
    if (nul < 0) {
        // Moving to the end also stops the environment loop, so a cut-off argument is not read
        // again as a variable.
        position = record.size();
        return std::nullopt;
    }
    QByteArray string = record.mid(position, nul - position);
    position = nul + 1;
    return string;
}

} // namespace

std::optional<ProcessArgsAndEnv> processArgsAndEnv(qint32 pid) {
    const auto record = readProcessRecord(pid);
    if (!record)
        return std::nullopt;
    return parseProcessRecord(*record);
}

std::optional<ProcessArgsAndEnv> parseProcessRecord(const QByteArray& record) {
    if (record.size() <= 4)
        return std::nullopt;
    qint32 argc = 0;
    std::memcpy(&argc, record.constData(), sizeof argc);

    const qsizetype end = record.size();
    qsizetype position = 4;
    while (position < end && record.at(position) != '\0')
        ++position;
    while (position < end && record.at(position) == '\0')
        ++position;

    ProcessArgsAndEnv result;
    if (argc > 0) {
        while (position < end) {
            const auto string = takeString(record, position);
            if (!string || string->isEmpty())
                break;
            result.args.append(QString::fromUtf8(*string));
            // The count alone separates arguments from variables: with 2, "app", "-v", "A=1" gives
            // two arguments and leaves position at "A=1".
            if (result.args.size() == argc)
                break;
        }
    }
    while (position < end) {
        const auto string = takeString(record, position);
        if (!string || string->isEmpty())
            break;
        // Only the first "=" splits, so "A=b=c" maps A to "b=c"; a repeated name keeps its last
        // value.
        const qsizetype equals = string->indexOf('=');
        if (equals < 0)
            continue;
        result.env.insert(QString::fromUtf8(string->left(equals)), QString::fromUtf8(string->mid(equals + 1)));
    }
    return result;
}

} // namespace quorvel
