#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace quorvel {

// The 32 bytes of an Ed25519 public key from its base64 form; none when it is not that.
std::optional<QByteArray> decodeUpdatePublicKey(const QString& base64);

// Whether signature is the Ed25519 signature of data under publicKey (32 bytes).
bool verifyUpdateSignature(QByteArrayView data, QByteArrayView signature, QByteArrayView publicKey);

} // namespace quorvel
