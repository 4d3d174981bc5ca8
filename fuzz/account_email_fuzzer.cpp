// A Desktop folder's browser storage as another program left it: the first byte gives the length of the account id
// that follows, the rest is a storage file's content.

#include "profiles/account/account_email.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const auto* bytes = reinterpret_cast<const char*>(data);
    const std::size_t idLength = std::min<std::size_t>(data[0] % 64, size - 1);
    const QByteArrayView accountId(bytes + 1, qsizetype(idLength));
    const QByteArrayView content(bytes + 1 + idLength, qsizetype(size - 1 - idLength));
    quorvel::emailAfterAccountId(content, accountId);
    return 0;
}
