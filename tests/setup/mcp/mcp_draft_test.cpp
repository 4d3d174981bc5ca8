/*
 * Checks the conversion between a stored server object and MCPDraft, the editable form that holds
 * the members of all kinds at once. fromJSON picks the kind and turns values into rows of text,
 * and json() writes back only what belongs to the current kind, plus the unknown members kept in
 * extra. Converting there and back therefore tidies an object instead of reproducing it exactly.
 * The remaining tests cover the kind labels and the warnings given by problems(), which depend on
 * the target and on whether the command can be found.
 */
#include "setup/mcp/mcp_draft.h"

#include "platform/json.h"

#include "test_home.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

QJsonObject object(const char* text) {
    return json::parseObject(text);
}

// Collects one column of the rows, b when values is true and a otherwise, so that lists can be
// compared without their random ids.
QStringList texts(const QList<MCPRow>& rows, bool values = false) {
    QStringList result;
    for (const MCPRow& row : rows)
        result.append(values ? row.b : row.a);
    return result;
}

// Each call draws a new id, so two rows with equal texts still differ in identity.
MCPRow row(const QString& a, const QString& b = {}) {
    return MCPRow{QUuid::createUuid(), a, b};
}

TEST(MCPDraft, KindComesFromTypeThenFromURL) {
    // The type is matched without regard to case and wins when it names a remote kind. Otherwise
    // the mere presence of "url" decides: {"type": "stdio", "url": ...} is http, and so is a url
    // of null. An unknown type without a url falls back to stdio.
    const QList<std::pair<const char*, MCPDraft::Kind>> cases{
        {R"({"command": "npx"})", MCPDraft::Kind::stdio},
        {R"({"type": "stdio", "command": "npx"})", MCPDraft::Kind::stdio},
        {R"({"type": "SSE", "url": "https://a"})", MCPDraft::Kind::sse},
        {R"({"type": "sse"})", MCPDraft::Kind::sse},
        {R"({"type": "Streamable-HTTP", "url": "https://a"})", MCPDraft::Kind::http},
        {R"({"type": "HTTP"})", MCPDraft::Kind::http},
        {R"({"url": "https://a"})", MCPDraft::Kind::http},
        {R"({"type": "stdio", "url": "https://a"})", MCPDraft::Kind::http},
        {R"({"type": 7, "url": null})", MCPDraft::Kind::http},
        {R"({"type": "websocket"})", MCPDraft::Kind::stdio},
    };
    for (const auto& [text, kind] : cases)
        EXPECT_EQ(MCPDraft::fromJSON(object(text)).kind, kind) << text;
}

TEST(MCPDraft, ReadsEveryMemberAndKeepsTheUnknownOnes) {
    const MCPDraft draft = MCPDraft::fromJSON(object(R"({
        "command": "node", "args": ["server.js", 8080, true, {"a": 1}],
        "env": {"ZED": "z", "API_KEY": "k", "PORT": 3000},
        "url": 5, "headers": "not an object",
        "timeout": 30000, "disabled": false, "cwd": "/srv/app"
    })"));
    EXPECT_EQ(draft.kind, MCPDraft::Kind::http) << "a url member of any type makes it remote";
    EXPECT_EQ(draft.command, u"node"_s);
    // Arguments that are not strings become text: the number 8080 turns into "8080" and the object
    // into its compact JSON.
    EXPECT_EQ(texts(draft.args), (QStringList{u"server.js"_s, u"8080"_s, u"true"_s, u"{\"a\":1}"_s}));
    // The rows follow the sorted names, not the order in the text, where ZED came first.
    EXPECT_EQ(texts(draft.env), (QStringList{u"API_KEY"_s, u"PORT"_s, u"ZED"_s}));
    EXPECT_EQ(texts(draft.env, true), (QStringList{u"k"_s, u"3000"_s, u"z"_s}));
    // The number 5 was enough to make the draft remote but is no usable address, so the text stays
    // empty.
    EXPECT_EQ(draft.url, u""_s);
    EXPECT_TRUE(draft.headers.isEmpty());
    // Only members without a field of their own land here; the unusable "url" and "headers" are
    // not carried along.
    EXPECT_EQ(draft.extra, object(R"({"timeout": 30000, "disabled": false, "cwd": "/srv/app"})"));

    // Every row has an identity of its own.
    EXPECT_NE(draft.args.at(0).id, draft.args.at(1).id);
    EXPECT_NE(draft.env.at(0).id, draft.args.at(0).id);
}

TEST(MCPDraft, TheEmptyDraftIsTheDraftOfAnEmptyObject) {
    EXPECT_EQ(MCPDraft::fromJSON({}), MCPDraft());
    // The command is written even when empty, so a stdio server always has that member.
    EXPECT_EQ(MCPDraft().json(), (QJsonObject{{u"command"_s, u""_s}}));
}

struct WriteCase {
    const char* what;
    MCPDraft draft;
    const char* expected;
};

TEST(MCPDraft, WritesOnlyTheMembersOfItsKind) {
    MCPDraft command;
    command.command = u" npx "_s;
    // Only the row with an empty text is dropped. The single space counts as an argument and is
    // kept.
    command.args = {row(u"-y"_s), row(u""_s), row(u" "_s), row(u"pkg"_s)};
    // Of the two TOKEN rows the later value wins, the row without a name is dropped, and PORT
    // stays because an empty value is allowed.
    command.env = {row(u"TOKEN"_s, u"first"_s), row(u""_s, u"nameless"_s), row(u"TOKEN"_s, u"second"_s),
                   row(u"PORT"_s, u""_s)};
    // Filled in although the kind is stdio, to show that json() leaves them out of the command
    // case while the http and sse copies write them.
    command.url = u"https://kept.in/the/draft"_s;
    command.headers = {row(u"X"_s, u"y"_s)};
    command.extra = object(R"({"timeout": 5})");

    MCPDraft http = command;
    http.kind = MCPDraft::Kind::http;
    MCPDraft sse = command;
    sse.kind = MCPDraft::Kind::sse;
    sse.headers.clear();
    MCPDraft bare;
    // These rows are all dropped, and "args" and "env" must then be absent, not written as empty
    // containers.
    bare.args = {row(u""_s)};
    bare.env = {row(u""_s, u"v"_s)};

    const QList<WriteCase> cases{
        {"command", command,
         R"({"command": " npx ", "args": ["-y", " ", "pkg"], "env": {"TOKEN": "second", "PORT": ""}, "timeout": 5})"},
        {"http", http, R"({"type": "http", "url": "https://kept.in/the/draft", "headers": {"X": "y"}, "timeout": 5})"},
        {"sse without headers", sse, R"({"type": "sse", "url": "https://kept.in/the/draft", "timeout": 5})"},
        {"command with only empty rows", bare, R"({"command": ""})"},
    };
    for (const WriteCase& c : cases)
        EXPECT_EQ(c.draft.json(), object(c.expected)) << c.what;
}

TEST(MCPDraft, RoundTripsNormaliseTheServerObject) {
    struct Case {
        const char* stored;
        const char* written;
    };
    // In the pairs, 8080 becomes "8080", a missing type is written as "http", "streamable-http"
    // shortens to "http", "SSE" becomes lower case, and the unknown "oauth" passes through
    // untouched. Empty "args" and "env" vanish.
    const QList<Case> cases{
        {R"({"type": "stdio", "command": "npx", "args": ["-p", 8080]})",
         R"({"command": "npx", "args": ["-p", "8080"]})"},
        {R"({"url": "https://x/mcp"})", R"({"type": "http", "url": "https://x/mcp"})"},
        {R"({"type": "streamable-http", "url": "https://x/mcp", "headers": {"A": 1}})",
         R"({"type": "http", "url": "https://x/mcp", "headers": {"A": "1"}})"},
        {R"({"type": "SSE", "url": "https://x/sse", "oauth": {"clientId": "c"}})",
         R"({"type": "sse", "url": "https://x/sse", "oauth": {"clientId": "c"}})"},
        {R"({"command": "uvx", "args": [], "env": {}})", R"({"command": "uvx"})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MCPDraft::fromJSON(object(c.stored)).json(), object(c.written)) << c.stored;
}

TEST(MCPDraft, SwitchingTheKindDropsTheOtherKindsMembersOnly) {
    MCPDraft draft =
        MCPDraft::fromJSON(object(R"({"command": "npx", "args": ["a"], "env": {"K": "v"}, "timeout": 9})"));
    draft.kind = MCPDraft::Kind::http;
    draft.url = u"https://h/mcp"_s;
    EXPECT_EQ(draft.json(), object(R"({"type": "http", "url": "https://h/mcp", "timeout": 9})"));
    // Nothing was cleared by the switch: the command, arguments and environment stayed in the
    // draft, so going back writes them again, while the url is now the part left out.
    draft.kind = MCPDraft::Kind::stdio;
    EXPECT_EQ(draft.json(), object(R"({"command": "npx", "args": ["a"], "env": {"K": "v"}, "timeout": 9})"));
}

TEST(MCPDraft, RowsDictionaryTakesTheLaterOfTwoEqualNames) {
    // Only the empty name is skipped, so a name made of one space survives as a key, and A ends up
    // with "2".
    EXPECT_EQ(rowsDictionary({row(u"A"_s, u"1"_s), row(u""_s, u"x"_s), row(u" "_s, u"space"_s), row(u"A"_s, u"2"_s)}),
              (QMap<QString, QString>{{u"A"_s, u"2"_s}, {u" "_s, u"space"_s}}));
    EXPECT_TRUE(rowsDictionary({}).isEmpty());
}

TEST(MCPDraft, KindsAreNamedByTheirLabels) {
    EXPECT_EQ(allMCPKinds(), (QList<MCPDraft::Kind>{MCPDraft::Kind::stdio, MCPDraft::Kind::http, MCPDraft::Kind::sse}));
    EXPECT_EQ(rawValue(MCPDraft::Kind::stdio), u"Command"_s);
    EXPECT_EQ(mcpKindNamed(u"SSE"_s), MCPDraft::Kind::sse);
    // The lookup takes labels such as "Command", not the "stdio" of the stored type.
    EXPECT_EQ(mcpKindNamed(u"stdio"_s), std::nullopt);
}

TEST(MCPDraft, ProblemsWarnWithoutBlocking) {
    const QString scheme = u"The URL must start with https://"_s;
    const QString connectors =
        u"Claude Desktop only runs Command servers from this file. Add remote servers in Claude Desktop under Connectors."_s;
    const QString enter = u"Enter the command to run, for example npx or uvx."_s;
    // The message quotes the command as typed, including spaces at its ends, even though the
    // lookup itself trims them.
    const auto notFound = [](const QString& command) {
        return u"Couldn't find “"_s + command +
               u"” in the usual places. Install it (npx comes with Node.js) or use its full path, because apps "
               "started from the Dock don't see your shell's PATH."_s;
    };
    const auto remote = [](MCPDraft::Kind kind, const QString& url) {
        MCPDraft draft;
        draft.kind = kind;
        draft.url = url;
        return draft;
    };
    const auto local = [](const QString& command) {
        MCPDraft draft;
        draft.command = command;
        return draft;
    };

    struct Case {
        MCPDraft draft;
        MCPTarget target;
        QStringList expected;
    };
    const QList<Case> cases{
        {remote(MCPDraft::Kind::http, u"https://x/mcp"_s), MCPTarget::code, {}},
        {remote(MCPDraft::Kind::sse, u"http://localhost:3000/sse"_s), MCPTarget::code, {}},
        {remote(MCPDraft::Kind::http, u""_s), MCPTarget::code, {scheme}},
        {remote(MCPDraft::Kind::http, u" https://x"_s), MCPTarget::code, {scheme}},
        {remote(MCPDraft::Kind::http, u"HTTPS://x"_s), MCPTarget::code, {scheme}},
        {remote(MCPDraft::Kind::sse, u"ws://x"_s), MCPTarget::desktop, {scheme, connectors}},
        {remote(MCPDraft::Kind::http, u"https://x"_s), MCPTarget::desktop, {connectors}},
        {local(u""_s), MCPTarget::code, {enter}},
        {local(u" \t "_s), MCPTarget::desktop, {enter}},
        {local(u"sh"_s), MCPTarget::code, {}},
        {local(u"  sh\t"_s), MCPTarget::desktop, {}},
        {local(u" no-such-tool-here "_s), MCPTarget::code, {notFound(u" no-such-tool-here "_s)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.draft.problems(c.target), c.expected) << c.draft.url.toStdString() << c.draft.command.toStdString();
}

} // namespace
