#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace quorvel {

// The address Claude Desktop's browser storage keeps beside the signed-in account's id: for each occurrence of the
// id in bytes, in order, the 400 bytes after it are read as UTF-8 and, when they mention "email_address", the
// leftmost address-like text in them is the result. None when no occurrence gives one, or the id is empty.
std::optional<QString> emailAfterAccountId(QByteArrayView bytes, QByteArrayView accountId);

} // namespace quorvel
