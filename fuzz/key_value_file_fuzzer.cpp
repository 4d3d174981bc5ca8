// Reads arbitrary bytes as a value file another machine put in the shared folder: refusing is fine, crashing is
// not, and whatever is accepted is data or a number.
#include "platform/linux/folder_key_value_store.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray content = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QVariant> value = quorvel::valueOfFileContent(content);
    if (value && value->typeId() != QMetaType::QByteArray && value->typeId() != QMetaType::Double)
        std::abort();
    return 0;
}
