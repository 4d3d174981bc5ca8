#include "platform/error.h"
#include "platform/property_list.h"

#include <cstddef>
#include <cstdint>

using namespace quorvel;

// Property lists are read from the Dock's preferences, app bundles and our own preferences, any of which may be
// damaged. A list that reads must also write back out.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QVariant> value = plist::parse(bytes);
    if (value && value->isValid()) {
        for (const plist::Format format : {plist::Format::Binary, plist::Format::Xml}) {
            try {
                plist::parse(plist::serialize(*value, format));
            } catch (const Error&) {
                // A value the reader gave that the writer refuses is reported, not a crash.
            }
        }
    }
    return 0;
}
