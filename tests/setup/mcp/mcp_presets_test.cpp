/*
 * Checks the built-in presets as data: their keys and order, which are remote, and the
 * placeholders a user must replace. Each preset also goes through MCPDraft and back, because the
 * editor saves what the draft produces. Some checks find presets by position, so they depend on
 * the display order.
 */
#include "setup/mcp/mcp_presets.h"

#include "setup/mcp/mcp_draft.h"
#include "setup/mcp/mcp_server_info.h"

#include <QJsonArray>
#include <QSet>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

TEST(MCPPresets, NinePresetsInDisplayOrder) {
    QStringList keys;
    QStringList remote;
    for (const MCPPreset& preset : MCPPreset::all()) {
        keys.append(preset.key);
        if (isRemoteServer(preset.dict))
            remote.append(preset.key);
    }
    EXPECT_EQ(keys, (QStringList{u"filesystem"_s, u"playwright"_s, u"context7"_s, u"fetch"_s, u"memory"_s, u"ssh"_s,
                                 u"github"_s, u"command"_s, u"remote"_s}));
    EXPECT_EQ(remote, (QStringList{u"github"_s, u"remote"_s}));
    // Callers keep references into the list, so each call must return the same object and not a
    // new copy.
    EXPECT_EQ(&MCPPreset::all(), &MCPPreset::all());
}

TEST(MCPPresets, EveryPresetIsWhatTheEditorWritesBack) {
    for (const MCPPreset& preset : MCPPreset::all()) {
        const MCPDraft draft = MCPDraft::fromJSON(preset.dict);
        EXPECT_EQ(draft.json(), preset.dict) << preset.key.toStdString();
        // Unknown members could survive the round trip inside extra; an empty one shows that the
        // draft understands the whole preset.
        EXPECT_TRUE(draft.extra.isEmpty()) << preset.key.toStdString();
        EXPECT_FALSE(preset.title.isEmpty());
        EXPECT_FALSE(preset.blurb.isEmpty());
        EXPECT_FALSE(preset.icon.isEmpty());
        if (draft.kind != MCPDraft::Kind::stdio) {
            EXPECT_TRUE(draft.url.startsWith(u"https://"_s)) << preset.key.toStdString();
        }
    }
}

// The positions follow the order checked above: 0 filesystem, 1 playwright, 3 fetch, 5 ssh, 6
// github, 8 remote.
TEST(MCPPresets, TheDetailsUsersMustFillIn) {
    const QList<MCPPreset>& all = MCPPreset::all();
    const MCPPreset& filesystem = all.at(0);
    EXPECT_EQ(filesystem.title, u"Filesystem"_s);
    EXPECT_EQ(filesystem.dict.value(u"args"_s).toArray(),
              (QJsonArray{u"-y"_s, u"@modelcontextprotocol/server-filesystem"_s, u"/Users/you/Projects"_s}));
    // The hint speaks of the last argument, so the folder must stay at the end of args.
    EXPECT_EQ(filesystem.todo, u"Replace the last argument with the folder to allow."_s);
    EXPECT_EQ(all.at(1).todo, std::nullopt);
    EXPECT_EQ(all.at(3).dict.value(u"command"_s), u"uvx"_s);

    const QJsonArray ssh = all.at(5).dict.value(u"args"_s).toArray();
    EXPECT_EQ(ssh.size(), 6);
    EXPECT_EQ(ssh.at(1), u"ssh-mcp"_s);
    EXPECT_TRUE(ssh.at(2).toString().startsWith(u"--host="_s));
    EXPECT_EQ(ssh.at(5), u"--key=~/.ssh/id_ed25519"_s);

    const MCPPreset& github = all.at(6);
    EXPECT_EQ(github.dict.value(u"type"_s), u"http"_s);
    EXPECT_TRUE(github.dict.value(u"url"_s).toString().endsWith(u"/mcp/"_s));
    const QString authorization = github.dict.value(u"headers"_s).toObject().value(u"Authorization"_s).toString();
    EXPECT_TRUE(authorization.startsWith(u"Bearer "_s));
    // “Bearer ” is 7 characters long, so mid(7) is the token part.
    EXPECT_EQ(authorization.mid(7), authorization.mid(7).toUpper()) << "an upper-case placeholder";
    EXPECT_TRUE(isSensitiveName(u"Authorization"_s));

    EXPECT_TRUE(all.at(8).dict.value(u"url"_s).toString().endsWith(u".example.com/mcp"_s));
}

} // namespace
