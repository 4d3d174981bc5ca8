/*
 * Checks how the server list in Claude's JSON config files is located, read, edited and formatted.
 * Reading is lenient and turns unusable content into an empty config, whereas editing refuses such
 * content, because writing would destroy what could not be parsed. An edit hands the servers found
 * on disk to a callback, then writes the changed list back among the other members and returns it.
 * The tests compare both the parsed result and the raw bytes, and look at the backup beside the
 * file.
 */
#include "setup/mcp/mcp_config.h"
#include "setup/mcp/mcp_draft.h"
#include "setup/mcp/mcp_target.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/json.h"

#include "test_home.h"
#include "unprivileged_run.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Made when asked: the temporary home is set only once main runs.
QString configPath() {
    return home() + u"/code folder/.claude.json"_s;
}

// The default path is worked out on each call, so it too is only needed once the home is set.
QJsonObject fileObject(const QString& path = configPath()) {
    return json::parseObject(readFile(path));
}

TEST(MCPConfig, FilesOfBothTargets) {
    Profile profile;
    profile.codeDir = u"~/code"_s;
    profile.desktopDir = u"/data/desktop/"_s;
    // The "~" is passed through unexpanded, and the trailing slash of the desktop folder below
    // does not lead to a double one.
    EXPECT_EQ(mcpConfigURL(profile, MCPTarget::code), u"~/code/.claude.json"_s);
    EXPECT_EQ(mcpConfigURL(profile, MCPTarget::desktop), u"/data/desktop/claude_desktop_config.json"_s);
    EXPECT_EQ(allMCPTargets(), (QList<MCPTarget>{MCPTarget::code, MCPTarget::desktop}));
    EXPECT_EQ(rawValue(MCPTarget::desktop), u"Claude Desktop"_s);
    EXPECT_EQ(mcpTargetNamed(u"Claude Code"_s), MCPTarget::code);
    // Only the label is accepted; the enumerator's own name is not.
    EXPECT_EQ(mcpTargetNamed(u"code"_s), std::nullopt);
}

TEST(MCPConfig, ReadingNeverFails) {
    // No file has been written yet: a missing one reads as empty as well.
    EXPECT_TRUE(readMCPConfig(configPath()).root.isEmpty());

    // Besides broken syntax this covers valid JSON whose root is not an object, and 1e400, which
    // is beyond the range of a double and makes the whole text count as unreadable.
    const QList<QByteArray> empties{"", "[1, 2]", "not json", "{\"mcpServers\": ", "\"text\"", "{\"n\": 1e400}"};
    for (const QByteArray& content : empties) {
        writeFile(configPath(), content);
        const MCPConfig config = readMCPConfig(configPath());
        EXPECT_TRUE(config.root.isEmpty()) << content.constData();
        EXPECT_TRUE(config.servers.isEmpty()) << content.constData();
    }

    // A member of the wrong type empties only the servers; the rest of the root stays available.
    writeFile(configPath(), R"({"mcpServers": ["not", "an", "object"], "theme": "dark"})");
    EXPECT_TRUE(readMCPConfig(configPath()).servers.isEmpty());
    EXPECT_EQ(readMCPConfig(configPath()).root.value(u"theme"_s), u"dark"_s);

    // An entry that is not an object is handed on as it is, so the number 3 is still there and not
    // dropped or replaced.
    writeFile(configPath(), R"({"mcpServers": {"odd": 3, "ok": {"command": "npx"}}})");
    const MCPConfig config = readMCPConfig(configPath());
    EXPECT_EQ(config.servers.value(u"odd"_s), 3);
    EXPECT_EQ(config.servers.value(u"ok"_s).toObject().value(u"command"_s), u"npx"_s);
}

TEST(MCPConfig, AnEditChangesTheServersOnDiskAndKeepsEveryOtherMemberAsOnDisk) {
    writeFile(configPath(), R"({
        "zeta": {"b": 2, "a": [ {"y": 1, "x": "https://a/b"} ]},
        "numStartups": 42,
        "userID": "3f2a",
        "projects": {"/home/me/src": {"allowedTools": [], "history": [{"display": "fix / tests"}]}},
        "mcpServers": {"old": {"command": "gone"}},
        "ünïcode": "日本"
    })");
    // A snapshot with numStartups at 42. It serves only as the base of the change below and is
    // never passed to the edit.
    const MCPConfig loaded = readMCPConfig(configPath());

    // Claude rewrites its file while the editor is open: that change is what survives.
    QJsonObject changed = loaded.root;
    changed.insert(u"numStartups"_s, 43);
    writeFile(configPath(), json::compactText(changed));

    const QJsonObject memory{{u"command"_s, u"npx"_s}};
    // The callback gets the servers as read from the file at this moment, and the return value is
    // the list after its changes. Had the edit worked from the earlier snapshot, numStartups would
    // fall back from 43 to 42.
    const QJsonObject servers = editMCPServers(configPath(), [&](QJsonObject& onDisk) {
        EXPECT_EQ(onDisk.keys(), QStringList{u"old"_s});
        onDisk.remove(u"old"_s);
        onDisk.insert(u"memory"_s, memory);
    });
    EXPECT_EQ(servers, (QJsonObject{{u"memory"_s, memory}}));

    // Built from the changed content with only mcpServers exchanged, so a lost or altered member
    // anywhere else makes the comparison fail.
    QJsonObject expected = changed;
    expected.insert(u"mcpServers"_s, servers);
    EXPECT_EQ(fileObject(), expected);

    const QByteArray text = readFile(configPath());
    EXPECT_FALSE(text.contains("\\/")) << "slashes are written plainly";
    EXPECT_TRUE(text.contains("\"/home/me/src\""));
    EXPECT_TRUE(text.contains("日本"));
    // Sorted at every level and indented.
    EXPECT_LT(text.indexOf("\"mcpServers\""), text.indexOf("\"numStartups\""));
    EXPECT_LT(text.indexOf("\"projects\""), text.indexOf("\"zeta\""));
    // The literal at the top has "b" before "a" and "y" before "x", so these two checks look at
    // sorting inside nested objects, including one within an array.
    EXPECT_LT(text.indexOf("\"a\""), text.indexOf("\"b\""));
    EXPECT_LT(text.indexOf("\"x\""), text.indexOf("\"y\""));
    EXPECT_TRUE(text.contains("\n    \"numStartups\": 43"));

    // The file as it stood before the first write is the backup, byte for byte.
    EXPECT_EQ(readFile(configPath() + u".quorvel-bak"_s), json::compactText(changed));
}

TEST(MCPConfig, WritesAFileClaudeCodeAccepts) {
    Profile profile;
    profile.codeDir = home() + u"/profiles/work/code"_s;

    MCPDraft local;
    local.command = u"npx"_s;
    local.args = {MCPRow{QUuid::createUuid(), u"-y"_s, {}},
                  MCPRow{QUuid::createUuid(), u"@modelcontextprotocol/server-filesystem"_s, {}}};
    local.env = {MCPRow{QUuid::createUuid(), u"API_KEY"_s, u"k-123"_s}};
    MCPDraft remote;
    remote.kind = MCPDraft::Kind::http;
    remote.url = u"https://mcp.example.com/mcp"_s;
    remote.headers = {MCPRow{QUuid::createUuid(), u"Authorization"_s, u"Bearer t"_s}};
    // Differs from remote only in its kind, so the two written entries should differ only in
    // "type".
    MCPDraft events = remote;
    events.kind = MCPDraft::Kind::sse;

    const QString path = mcpConfigURL(profile, MCPTarget::code);
    editMCPServers(path, [&](QJsonObject& servers) {
        // The callback may assign a whole new object; it is not limited to single inserts and
        // removals.
        servers = {{u"files"_s, local.json()}, {u"hosted"_s, remote.json()}, {u"events"_s, events.json()}};
    });

    EXPECT_EQ(files::mode(path), 0600u) << "the file holds tokens";
    // The edit created this file, so there was no earlier version to keep.
    EXPECT_FALSE(files::exists(path + u".quorvel-bak"_s));
    const QJsonObject root = fileObject(path);
    EXPECT_EQ(root.keys(), QStringList{u"mcpServers"_s});
    const QJsonObject servers = root.value(u"mcpServers"_s).toObject();
    // A command server is written without a "type", unlike the two remote ones below.
    EXPECT_EQ(servers.value(u"files"_s).toObject(),
              (QJsonObject{{u"command"_s, u"npx"_s},
                           {u"args"_s, QJsonArray{u"-y"_s, u"@modelcontextprotocol/server-filesystem"_s}},
                           {u"env"_s, QJsonObject{{u"API_KEY"_s, u"k-123"_s}}}}));
    EXPECT_EQ(servers.value(u"hosted"_s).toObject(),
              (QJsonObject{{u"type"_s, u"http"_s},
                           {u"url"_s, u"https://mcp.example.com/mcp"_s},
                           {u"headers"_s, QJsonObject{{u"Authorization"_s, u"Bearer t"_s}}}}));
    EXPECT_EQ(servers.value(u"events"_s).toObject().value(u"type"_s), u"sse"_s);
}

TEST(MCPConfig, AFileThatIsNotAJSONObjectIsRefusedAndLeftAsItIs) {
    // ReadingNeverFails treats content like this as empty. An edit that did the same would write
    // only its servers and lose, for example, "projects" in the third text. The byte e9 in the
    // last one is é in Latin-1 but is not valid UTF-8 here.
    const QList<QByteArray> contents{
        "not json at all",
        "[{\"mcpServers\": {}}]",
        "{\"numStartups\": 1e400, \"projects\": {}}",
        "{\"truncated\": ",
        QByteArray("{\"name\": \"caf\xe9\"}"),
    };
    for (const QByteArray& content : contents) {
        writeFile(configPath(), content);
        try {
            editMCPServers(configPath(), [](QJsonObject& servers) {
                servers.insert(u"a"_s, QJsonObject{{u"command"_s, u"x"_s}});
            });
            ADD_FAILURE() << "written over: " << content.constData();
        } catch (const Error& error) {
            EXPECT_TRUE(error.message().contains(u".claude.json"_s)) << error.message().toStdString();
        }
        // Compared as bytes, because a rewrite could change the file even where the text looks the
        // same.
        EXPECT_EQ(readFile(configPath()), content);
        EXPECT_FALSE(files::exists(configPath() + u".quorvel-bak"_s));
    }

    // A folder in the file's place cannot be read either.
    const QString folder = testsupport::makeFolder(home() + u"/desktop/claude_desktop_config.json"_s);
    EXPECT_THROW(editMCPServers(folder, [](QJsonObject&) {}), Error);
    EXPECT_TRUE(files::isFolder(folder));
}

// A file that cannot be read is left as it is, and the message gives the reason the read gave.
TEST(MCPConfig, AFileThatCannotBeReadIsRefusedWithItsReason) {
    writeFile(configPath(), "{\"mcpServers\": {}}");
    files::setMode(configPath(), 0200);
    // The outcome comes back as bytes for the comparison outside. Should the edit succeed,
    // "written" is returned, which then fails that comparison.
    const QByteArray message = testsupport::unprivilegedValue([] {
        try {
            editMCPServers(configPath(), [](QJsonObject& servers) { servers.insert(u"a"_s, QJsonObject()); });
            return QByteArray("written");
        } catch (const Error& error) {
            return error.message().toUtf8();
        }
    });
    EXPECT_EQ(QString::fromUtf8(message), u"“.claude.json” couldn't be read (Permission denied), so it was left "
                                          u"unchanged. Fix or move the file, then try again."_s);
    // The test needs read permission again to see that the content is unchanged.
    files::setMode(configPath(), 0600);
    EXPECT_EQ(readFile(configPath()), "{\"mcpServers\": {}}");
}

TEST(MCPConfig, AnEmptyFileCountsAsAnEmptyObject) {
    // A file with nothing but white space is treated like one of zero bytes, although neither is
    // valid JSON.
    for (const QByteArray& content : {QByteArray(), QByteArray(" \n\t\n")}) {
        writeFile(configPath(), content);
        // Even a callback that changes nothing leads to a write, which adds an empty mcpServers
        // member.
        editMCPServers(configPath(), [](QJsonObject&) {});
        EXPECT_EQ(fileObject(), (QJsonObject{{u"mcpServers"_s, QJsonObject()}}));
        // Both rounds use the same path, so the file and any backup are cleared away to let the
        // second start afresh.
        files::removeItem(configPath());
        files::tryRemoveItem(configPath() + u".quorvel-bak"_s);
    }
}

TEST(MCPConfig, PrettyTextOfObjectsAndArraysOnly) {
    // "args" comes out before "url" although it is given second, nesting indents by four spaces,
    // and the text ends in a newline.
    const QString object = prettyJSONText(QJsonObject{{u"url"_s, u"https://a/b"_s}, {u"args"_s, QJsonArray{1}}});
    EXPECT_EQ(object, u"{\n    \"args\": [\n        1\n    ],\n    \"url\": \"https://a/b\"\n}\n"_s);
    EXPECT_EQ(prettyJSONText(QJsonArray{u"x"_s}), u"[\n    \"x\"\n]\n"_s);
    // A scalar or null has no pretty form here and gives a plain "{}" without the newline that
    // objects and arrays get.
    for (const QJsonValue& other : {QJsonValue(u"text"_s), QJsonValue(3), QJsonValue(), QJsonValue(true)})
        EXPECT_EQ(prettyJSONText(other), u"{}"_s);
}

} // namespace
