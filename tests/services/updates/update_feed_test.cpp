/*
 * Checks the two barriers an update passes: the feed must parse into a complete item, and the
 * archive's bytes must carry a valid signature. The parser is given small JSON texts and has to
 * return the item or throw an Error with the update code. The signature test makes its own key
 * pair with libsodium, then changes the data, the signature and the lengths one at a time.
 */
#include "services/updates/update_feed.h"
#include "services/updates/update_signature.h"

#include "platform/error.h"

#include <gtest/gtest.h>

#include <sodium.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// The right length for a signature, but it signs nothing. The parser accepts it, since it looks at
// the form and leaves verification to verifyUpdateSignature().
const QByteArray signature64 = QByteArray(64, 'S').toBase64();

QByteArray feed(const QByteArray& members) {
    return "{" + members + "}";
}

TEST(UpdateFeed, AWellFormedFeedGivesItsItem) {
    // The notes member is not part of the item and must not get the feed refused.
    const auto item = parseUpdateFeed(feed(R"("version": "2.1.0", "url": "https://example.org/Q-2.1.0.tar.gz",
        "length": 1234, "signature": ")" + signature64 +
                                           R"(", "notes": "ignored")"));
    EXPECT_EQ(item.version, u"2.1.0"_s);
    EXPECT_EQ(item.url, QUrl(u"https://example.org/Q-2.1.0.tar.gz"_s));
    EXPECT_EQ(item.length, 1234);
    EXPECT_EQ(item.signature, QByteArray(64, 'S'));
}

TEST(UpdateFeed, AFeedThatCannotBeTrustedToDescribeABuildIsRefused) {
    // These four members are good by themselves. A case that leaves out or replaces one of them
    // can then be refused for that one alone.
    const QByteArray url = R"("url": "https://example.org/a.tar.gz")";
    const QByteArray version = R"("version": "2.0")";
    const QByteArray length = R"("length": 10)";
    const QByteArray signature = R"("signature": ")" + signature64 + "\"";
    // Joining puts commas only between members, so leaving one out still gives valid JSON.
    const auto join = [](std::initializer_list<QByteArray> members) {
        return feed(QList<QByteArray>(members).join(','));
    };
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"not JSON", "version 2"},
        {"an array", "[]"},
        {"no version", join({url, length, signature})},
        {"blank version", join({R"("version": "  ")", url, length, signature})},
        {"plain http archive", join({version, R"("url": "http://example.org/a.tar.gz")", length, signature})},
        {"file archive", join({version, R"("url": "file:///tmp/a.tar.gz")", length, signature})},
        {"no length", join({version, url, signature})},
        {"zero length", join({version, url, R"("length": 0)", signature})},
        {"fractional length", join({version, url, R"("length": 10.5)", signature})},
        {"huge length", join({version, url, R"("length": 1e30)", signature})},
        {"length as text", join({version, url, R"("length": "10")", signature})},
        {"short signature", join({version, url, length, R"("signature": ")" + QByteArray(63, 'S').toBase64() + "\""})},
        {"signature not base64", join({version, url, length, R"("signature": "!!")"})},
        {"too large", join({version, url, length, signature, "\"pad\": \"" + QByteArray(70000, 'x') + "\""})},
    };
    for (const auto& [name, data] : cases) {
        try {
            parseUpdateFeed(data);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // below and fails the test too.
            ADD_FAILURE() << name << " was accepted";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), updateErrorCode) << name;
            EXPECT_TRUE(error.message().startsWith(u"The update feed is not valid: "_s)) << name;
        }
    }
}

TEST(UpdateSignature, OnlyTheSignatureOfTheseBytesUnderThisKeyPasses) {
    // sodium_init() returns 1 when the library was already initialised, so every result from 0 up
    // is fine.
    ASSERT_GE(sodium_init(), 0);
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    const QByteArray key(reinterpret_cast<const char*>(publicKey), sizeof publicKey);
    const QByteArray data = "the archive";
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(data.data()), size_t(data.size()), secretKey);

    EXPECT_TRUE(verifyUpdateSignature(data, signature, key));
    QByteArray changedData = data;
    changedData[0] = 'T';
    EXPECT_FALSE(verifyUpdateSignature(changedData, signature, key));
    QByteArray changedSignature = signature;
    // Flips a single bit, which must be enough to fail.
    changedSignature[10] = char(changedSignature[10] ^ 1);
    EXPECT_FALSE(verifyUpdateSignature(data, changedSignature, key));
    // libsodium reads 64 bytes of signature and 32 of key whatever it is given, so shorter input
    // has to be refused by its length.
    EXPECT_FALSE(verifyUpdateSignature(data, signature.left(63), key));
    EXPECT_FALSE(verifyUpdateSignature(data, signature, key.left(31)));

    EXPECT_EQ(decodeUpdatePublicKey(QString::fromLatin1(key.toBase64())), key);
    EXPECT_EQ(decodeUpdatePublicKey(u"PLACEHOLDER"_s), std::nullopt);
    // Proper base64, but of 31 bytes: the decoded length counts as well as the encoding.
    EXPECT_EQ(decodeUpdatePublicKey(QString::fromLatin1(key.left(31).toBase64())), std::nullopt);
}

} // namespace
} // namespace quorvel
