// Reads arbitrary bytes as the sync document another machine wrote. Reading may refuse the input, never crash;
// what it accepts must survive being written and read again unchanged.
#include "platform/json.h"
#include "profiles/sync/sync_document.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    quorvel::SyncDocument document;
    try {
        document = quorvel::decodeSyncDocument(input);
    } catch (const quorvel::json::DecodeError&) {
        return 0;
    }
    const std::optional<QByteArray> written = quorvel::encodeSyncDocument(document);
    if (!written || !(quorvel::decodeSyncDocument(*written) == document))
        std::abort();
    return 0;
}
