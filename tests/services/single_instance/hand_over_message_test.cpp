/*
 * Checks the hand-over encoding by decoding complete, cut-off and malformed messages, and expects
 * a different state for each: complete, incomplete or invalid.
 */
#include "services/single_instance/hand_over_message.h"

#include <gtest/gtest.h>

using namespace quorvel;
using State = HandOverDecoding::State;

namespace {

TEST(HandOverMessage, RoundTripsAndWaitsForTheWholeMessage) {
    // The empty argument and the non-ASCII characters check that neither gets lost or altered on
    // the way.
    const QStringList arguments{QStringLiteral("quorvel://open?profile=work"), QString(),
                                QStringLiteral("claude://login?code=ü€"), QStringLiteral("quorvel://quit?profile=ab")};
    const QByteArray message = encodeHandOver(arguments);
    // Tries each proper prefix, from no bytes up to one byte short, as a socket may deliver a
    // message in pieces cut anywhere.
    for (qsizetype length = 0; length < message.size(); ++length)
        EXPECT_EQ(decodeHandOver(message.left(length)).state, State::incomplete) << length;
    const HandOverDecoding whole = decodeHandOver(message);
    EXPECT_EQ(whole.state, State::complete);
    EXPECT_EQ(whole.arguments, arguments);
    EXPECT_EQ(decodeHandOver(encodeHandOver({})).arguments, QStringList());
}

TEST(HandOverMessage, RefusesWhatIsNotAHandOver) {
    struct Case {
        const char* what;
        QByteArray data;
    };
    // These must be invalid rather than incomplete, which would mean that more bytes could still
    // complete them.
    const QList<Case> cases{
        {"another magic", QByteArrayLiteral("GET / HTTP/1.1\r\n")},
        {"too many arguments", QByteArrayLiteral("QVA1") + QByteArray::fromHex("00010000")},
        {"an argument longer than a message", QByteArrayLiteral("QVA1") + QByteArray::fromHex("00000001ffffffff")},
        {"bytes after the message", encodeHandOver({QStringLiteral("x")}) + "y"},
        {"more than a megabyte", QByteArrayLiteral("QVA1") + QByteArray((1 << 20) + 1, 'a')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeHandOver(c.data).state, State::invalid) << c.what;
}

} // namespace
