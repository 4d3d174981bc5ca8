#include "platform/error.h"
#include "services/updates/update_feed.h"

#include <cstddef>
#include <cstdint>

using namespace quorvel;

// The update feed comes from a server: whatever it holds is refused with an Error or read into an item whose
// address is https and whose length and signature have their sizes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const UpdateFeedItem item = parseUpdateFeed(bytes);
        if (item.url.scheme() != QStringLiteral("https") || item.length < 1 || item.length > maximumArchiveSize ||
            item.signature.size() != 64)
            __builtin_trap();
    } catch (const Error&) {
        // Refused: the expected answer to most inputs.
    }
    return 0;
}
