#include "platform/json.h"
#include "profiles/data/operation_record.h"

#include <cstddef>
#include <cstdint>

using namespace quorvel;

// The record of a data operation is read at start-up from whatever a run of the app that ended in the middle of its
// work left on disk, damaged or not. No input may crash the reader, and a record that reads must read back the same
// once written, or the next start would undo something else than what was noted.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    OperationRecord record;
    try {
        record = operationRecordFromJson(text);
    } catch (const json::DecodeError&) {
        return 0;
    }
    if (operationRecordFromJson(operationRecordToJson(record)) != record)
        __builtin_trap();
    return 0;
}
