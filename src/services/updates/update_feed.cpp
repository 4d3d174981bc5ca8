/*
 * Turns the bytes of a feed into an item by checking the size, the JSON shape and then one member
 * after another. The first check that fails throws through invalid(), so a caller never gets a
 * half-filled item. The signature is checked for its form only, not against an archive.
 */
#include "services/updates/update_feed.h"

#include "platform/error.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

constexpr qsizetype signatureSize = 64;

[[noreturn]] void invalid(const QString& what) {
    throw Error(updateErrorCode, u"The update feed is not valid: "_s + what + u'.');
}

} // namespace

UpdateFeedItem parseUpdateFeed(const QByteArray& data) {
    if (data.size() > maximumFeedSize)
        invalid(u"it is too large"_s);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        invalid(u"it is not a JSON object"_s);
    const QJsonObject object = document.object();

    UpdateFeedItem item;
    item.version = object.value(u"version"_s).toString();
    // Trimming serves this test only; the stored version keeps its spaces.
    if (item.version.trimmed().isEmpty())
        invalid(u"no version"_s);

    item.url = QUrl(object.value(u"url"_s).toString(), QUrl::StrictMode);
    if (!item.url.isValid() || item.url.scheme() != u"https"_s || item.url.host().isEmpty())
        invalid(u"the archive address is not an https address"_s);

    const double length = object.value(u"length"_s).toDouble(-1);
    // A missing length reads as -1 and fails the range, and 10.5 fails the floor test. Whole
    // numbers up to 2^30 are exact in a double, so the cast below loses nothing.
    if (!(length >= 1 && length <= double(maximumArchiveSize)) || std::floor(length) != length)
        invalid(u"the archive length is missing or out of range"_s);
    item.length = qint64(length);

    const QByteArray encoded = object.value(u"signature"_s).toString().toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != signatureSize)
        invalid(u"the signature is not 64 bytes of base64"_s);
    item.signature = decoded.decoded;
    return item;
}

} // namespace quorvel
