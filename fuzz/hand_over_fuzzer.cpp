#include "services/single_instance/hand_over_message.h"

#include <cstddef>
#include <cstdint>

using namespace quorvel;

// A later start of the app sends these bytes to the running instance over its socket. No message may crash the
// reader, and a message that reads must be exactly what the sender writes for its arguments.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray received(reinterpret_cast<const char*>(data), qsizetype(size));
    const HandOverDecoding decoding = decodeHandOver(received);
    if (decoding.state == HandOverDecoding::State::complete) {
        // Invalid UTF-8 reads as replacement characters, so the arguments are compared rather than the bytes.
        const QByteArray again = encodeHandOver(decoding.arguments);
        if (decodeHandOver(again).arguments != decoding.arguments)
            __builtin_trap();
    }
    return 0;
}
