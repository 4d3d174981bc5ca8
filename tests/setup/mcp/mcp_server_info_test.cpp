/*
 * Checks the helpers that turn a server's JSON into display text and decide whether it is remote
 * or has a name to mask. Config files are edited by hand, so many inputs have members of the wrong
 * type or aren't objects at all.
 */
#include "setup/mcp/mcp_server_info.h"

#include "platform/json.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

QJsonValue server(const char* text) {
    return json::parseObject(text);
}

TEST(MCPServerInfo, SubtitleShowsTheURLOrTheCommandLine) {
    // A URL wins over a command, but only if it is a string: with 3 the command is shown.
    // Arguments that aren't a list are ignored, numbers and booleans in a list become text, and a
    // value that isn't an object gives an empty subtitle.
    const QList<std::pair<QJsonValue, QString>> cases{
        {server(R"({"url": "https://x/mcp", "command": "npx"})"), u"https://x/mcp"_s},
        {server(R"({"command": "npx", "args": ["-y", "@playwright/mcp@latest"]})"), u"npx -y @playwright/mcp@latest"_s},
        {server(R"({"command": "node", "args": ["s.js", 8080, true]})"), u"node s.js 8080 true"_s},
        {server(R"({"command": "uvx"})"), u"uvx"_s},
        {server(R"({"args": ["only", "args"]})"), u"only args"_s},
        {server(R"({"url": 3, "command": "npx", "args": "not a list"})"), u"npx"_s},
        {server(R"({})"), u""_s},
        {QJsonValue(u"a string"_s), u""_s},
        {QJsonValue(QJsonArray{1}), u""_s},
        {QJsonValue(QJsonValue::Undefined), u""_s},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(serverSubtitle(value), expected) << expected.toStdString();
}

TEST(MCPServerInfo, RemoteMeansAnObjectWithAURLMember) {
    EXPECT_TRUE(isRemoteServer(server(R"({"url": "https://x"})")));
    // Presence of the member decides, not its value, unlike in the subtitle.
    EXPECT_TRUE(isRemoteServer(server(R"({"url": null})")));
    EXPECT_FALSE(isRemoteServer(server(R"({"command": "npx"})")));
    EXPECT_FALSE(isRemoteServer(QJsonValue(u"url"_s)));
    EXPECT_FALSE(isRemoteServer(QJsonValue()));
}

TEST(MCPServerInfo, SensitiveNamesAreMasked) {
    // “keyring” matches because it contains “key”: a part of the name is enough, in either case.
    for (const QString& name : {u"API_KEY"_s, u"Authorization"_s, u"SSH_MCP_PASSWORD"_s, u"Github_Token"_s,
                                u"client_secret"_s, u"AWS_CREDENTIALS"_s, u"Cookie"_s, u"keyring"_s})
        EXPECT_TRUE(isSensitiveName(name)) << name.toStdString();
    for (const QString& name : {u"PORT"_s, u"DATABASE_URL"_s, u"HOST"_s, u""_s})
        EXPECT_FALSE(isSensitiveName(name)) << name.toStdString();
}

TEST(MCPServerInfo, TextOfAValue) {
    EXPECT_EQ(jsonText(QJsonValue(u"a/b"_s)), u"a/b"_s);
    EXPECT_EQ(jsonText(QJsonValue(8080)), u"8080"_s);
    EXPECT_EQ(jsonText(QJsonValue(1.5)), u"1.5"_s);
    EXPECT_EQ(jsonText(QJsonValue(false)), u"false"_s);
    EXPECT_EQ(jsonText(QJsonValue(QJsonValue::Null)), u"null"_s);
    // Objects and arrays come out as compact JSON with slashes unescaped, while a string on its
    // own has no quotes.
    EXPECT_EQ(jsonText(QJsonObject{{u"k"_s, QJsonArray{1, u"/"_s}}}), u"{\"k\":[1,\"/\"]}"_s);
}

} // namespace
