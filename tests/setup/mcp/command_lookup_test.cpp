/*
 * Checks which command texts commandExists accepts, using small scripts placed in a temporary
 * home. A bare name is searched for in a fixed set of folders, while a text with a slash is tested
 * as a path, with "~" standing for the home. Either way the result must be an executable file.
 */
#include "setup/mcp/command_lookup.h"

#include "platform/file_ops.h"

#include "test_home.h"

#include <QList>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;

namespace {

// The content is never run; only the path and the mode matter to the lookup.
void makeTool(const QString& path, unsigned mode = 0755) {
    testsupport::writeFile(path, "#!/bin/sh\n");
    files::setMode(path, mode);
}

TEST(CommandLookup, FindsBareNamesInTheUsualFoldersOnly) {
    EXPECT_TRUE(commandExists(u"sh"_s));
    EXPECT_TRUE(commandExists(u" \tsh  "_s));
    EXPECT_FALSE(commandExists(u"quorvel-no-such-tool"_s));
    EXPECT_FALSE(commandExists(u""_s));

    const QList<QString> places{
        u"/.local/bin/tool-local"_s,
        u"/.bun/bin/tool-bun"_s,
        u"/.cargo/bin/tool-cargo"_s,
        u"/.volta/bin/tool-volta"_s,
        u"/.nvm/versions/node/v20.11.0/bin/tool-nvm"_s,
        u"/.fnm/node-versions/v22.1.0/installation/bin/tool-fnm"_s,
    };
    for (const QString& place : places) {
        const QString name = place.section(u'/', -1);
        // Tested before the tool is made, so that the later success can only come from the file
        // just placed in this folder.
        EXPECT_FALSE(commandExists(name)) << name.toStdString();
        makeTool(home() + place);
        EXPECT_TRUE(commandExists(name)) << name.toStdString();
    }

    // Folders that the search does not look in.
    makeTool(home() + u"/bin/tool-home-bin"_s);
    makeTool(home() + u"/.nvm/versions/node/v20.11.0/lib/tool-lib"_s);
    makeTool(home() + u"/.fnm/node-versions/v22.1.0/bin/tool-fnm-bin"_s);
    makeTool(home() + u"/.volta/tools/image/node/bin/tool-volta-image"_s);
    // tool-fnm-bin is left out here because its folder is searched, as the next check shows.
    for (const QString& name : {u"tool-home-bin"_s, u"tool-lib"_s, u"tool-volta-image"_s})
        EXPECT_FALSE(commandExists(name)) << name.toStdString();
    EXPECT_TRUE(commandExists(u"tool-fnm-bin"_s)) << "fnm versions are searched in bin as well";
}

TEST(CommandLookup, NeedsAnExecutableFile) {
    // In a searched folder but without an execute bit, so the mode alone decides.
    makeTool(home() + u"/.local/bin/plain-file"_s, 0644);
    testsupport::makeFolder(home() + u"/.local/bin/a-folder"_s);
    EXPECT_FALSE(commandExists(u"plain-file"_s));
    EXPECT_FALSE(commandExists(u"a-folder"_s));
}

TEST(CommandLookup, APathIsTestedWhereItPoints) {
    // The inner spaces show that only the ends are trimmed and the text is not split into a
    // command and its arguments.
    makeTool(home() + u"/my tools/run server"_s);
    EXPECT_TRUE(commandExists(home() + u"/my tools/run server"_s));
    EXPECT_TRUE(commandExists(u"~/my tools/run server"_s));
    EXPECT_TRUE(commandExists(u"  ~/my tools/run server "_s));
    EXPECT_FALSE(commandExists(u"~/my tools/missing"_s));
    EXPECT_FALSE(commandExists(home() + u"/my tools"_s));

    // A name with a slash is not looked for in the usual folders.
    makeTool(home() + u"/.local/bin/sub/tool"_s);
    // Simply joining the text to ~/.local/bin would find the tool just made, so this fails if the
    // slash is ignored.
    EXPECT_FALSE(commandExists(u"sub/tool"_s));
}

} // namespace
