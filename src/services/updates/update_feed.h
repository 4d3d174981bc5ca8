#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace quorvel {

// The update feed is one small JSON object, fetched over https:
//
//     {
//       "version": "1.4.0",
//       "url": "https://example.org/Quorvel-1.4.0.tar.gz",
//       "length": 1234567,
//       "signature": "<base64 of 64 bytes>"
//     }
//
// "version" is the CFBundleShortVersionString of the build on offer; "url" is where its archive lies (https
// only), "length" its exact size in bytes. The archive is a gzip-compressed tar holding one "<name>.app" folder at
// its top. "signature" is the Ed25519 signature (libsodium's detached form) of the archive's bytes exactly as
// served, made with the secret key whose public half is in the app's information property list. Members the app
// does not know are ignored. scripts/update-sign.sh writes this object for a build.

// The code of every update failure.
inline constexpr int updateErrorCode = 20;

// A feed larger than this is refused before it is parsed.
inline constexpr qint64 maximumFeedSize = 64 * 1024;
// Nor is an archive larger than this downloaded.
inline constexpr qint64 maximumArchiveSize = qint64(1) << 30;

struct UpdateFeedItem {
    QString version;
    QUrl url;
    qint64 length = 0;
    QByteArray signature;
};

// The item a feed offers; throws Error with a message that names what is wrong.
UpdateFeedItem parseUpdateFeed(const QByteArray& data);

} // namespace quorvel
