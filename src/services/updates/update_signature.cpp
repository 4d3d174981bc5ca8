/*
 * Turns a base64 key into raw bytes and checks detached libsodium signatures against such a key;
 * both functions answer malformed input with none or false.
 */
#include "services/updates/update_signature.h"

#include <QString>

#include <sodium.h>

namespace quorvel {

std::optional<QByteArray> decodeUpdatePublicKey(const QString& base64) {
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_PUBLICKEYBYTES)
        return std::nullopt;
    return decoded.decoded;
}

bool verifyUpdateSignature(QByteArrayView data, QByteArrayView signature, QByteArrayView publicKey) {
    // libsodium takes the signature and key as bare pointers of fixed length, so shorter arrays
    // would be read past their end.
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    // A repeated call gives 1, not an error; only a negative result means failure.
    if (sodium_init() < 0)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                       reinterpret_cast<const unsigned char*>(data.data()), size_t(data.size()),
                                       reinterpret_cast<const unsigned char*>(publicKey.data())) == 0;
}

} // namespace quorvel
