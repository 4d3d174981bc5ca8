#pragma once

#include <QString>
#include <QVariantMap>

namespace quorvel {

// The keys of the app's information property list that configure its updates: the https address of the update
// feed and the base64 form of the Ed25519 public key the builds are signed with.
inline constexpr const char* updateFeedURLKey = "QuorvelUpdateFeedURL";
inline constexpr const char* updatePublicKeyKey = "QuorvelUpdatePublicKey";

struct UpdateConfiguration {
    QString feedURL;
    QString publicKey;
};

// The two entries of an information property list; a missing one, or one that is not text, reads as "".
UpdateConfiguration updateConfiguration(const QVariantMap& info);

// Complete: a feed address that is not empty and holds no ".invalid", and a key that is neither empty nor
// "PLACEHOLDER". The build writes those placeholders when no real values are given.
bool isConfigured(const UpdateConfiguration& configuration);

// Where a user fetches a build by hand: the site the update feed lies on ("https://host/"); empty when the feed
// address has no host.
QString downloadPageAddress(const UpdateConfiguration& configuration);

// "CFBundleShortVersionString" when it is there and text, else "?".
QString appVersionString(const QVariantMap& info);

} // namespace quorvel
