/*
 * Checks how a title becomes a file name, how a taken name gets a number, how a path gives its
 * stem back, and what text a new agent or command file starts with. The numbering test builds up
 * one folder step by step, so each of its expectations depends on the files written before it.
 */
#include "setup/agents/file_names.h"
#include "setup/agents/file_templates.h"
#include "setup/agents/front_matter.h"

#include "test_home.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;
using testsupport::writeFile;

namespace {

TEST(FileNames, SlugKeepsLettersAndNumbersOfEveryScript) {
    // The length limit counts UTF-8 bytes, not characters: 130 "é" at two bytes each are cut to
    // 120, which is 240 bytes. In the last case the leading emoji leaves no dash, "a" and 238 "b"
    // make 239 bytes, the next emoji's dash makes 240, and "c" no longer fits, so the dash left at
    // the end goes too.
    const QList<std::pair<QString, QString>> cases{
        {u"Code Reviewer!"_s, u"code-reviewer"_s},
        {u"  Ünïcödé Straße  "_s, u"ünïcödé-straße"_s},
        {u"Cafe\u0301 Bot"_s, u"cafe\u0301-bot"_s}, // a decomposed letter stays one character with its mark
        {u"\u0301lead"_s, u"lead"_s},               // a mark with no letter before it is not a letter
        {u"Half \u00BD measure"_s, u"half-\u00BD-measure"_s},
        {u"Rocket\U0001F680Launch"_s, u"rocket-launch"_s},
        {u"\U0001F469\u200D\U0001F4BB coder"_s, u"coder"_s}, // one emoji of three code points, one "-"
        {u"\U0001F1EB\U0001F1F7"_s, u"item"_s},
        {u"日本語 エージェント"_s, u"日本語-エージェント"_s},
        {u"   "_s, u"item"_s},
        {u"- - -"_s, u"item"_s},
        {QString(), u"item"_s},
        // Cut to what a file name and an agent's name hold, between whole characters, without a dash at the end.
        {QString(300, u'a'), QString(240, u'a')},
        {QString(239, u'a') + u" bcd"_s, QString(239, u'a')},
        {u"é"_s.repeated(130), u"é"_s.repeated(120)},
        {QString(239, u'a') + u"é"_s, QString(239, u'a')},
        {u"😀a"_s + QString(238, u'b') + u"😀c"_s, u"a"_s + QString(238, u'b')},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(slug(input), expected) << input.toStdString();
}

TEST(FileNames, UniqueMarkdownURLTakesTheFirstFreeNumber) {
    const QString folder = home() + u"/unique names"_s;
    EXPECT_EQ(uniqueMarkdownURL(folder, u"x"_s), folder + u"/x.md"_s);

    // A taken "x-2" does not matter while the plain name is free.
    writeFile(folder + u"/x-2.md"_s);
    EXPECT_EQ(uniqueMarkdownURL(folder, u"x"_s), folder + u"/x.md"_s);

    // Now both "x" and "x-2" are taken, so the count moves on to 3.
    writeFile(folder + u"/x.md"_s);
    EXPECT_EQ(uniqueMarkdownURL(folder, u"x"_s), folder + u"/x-3.md"_s);

    // A folder or a dangling link takes a name as much as a file does.
    testsupport::makeFolder(folder + u"/x-3.md"_s);
    // Nothing is made at "gone", so the link points nowhere; a check that follows links would call
    // "x-4" free.
    testsupport::makeLink(folder + u"/gone"_s, folder + u"/x-4.md"_s);
    EXPECT_EQ(uniqueMarkdownURL(folder, u"x"_s), folder + u"/x-5.md"_s);
}

TEST(FileNames, FileStemDropsOnlyTheLastExtension) {
    EXPECT_EQ(fileStem(u"/a/review.md"_s), u"review"_s);
    EXPECT_EQ(fileStem(u"/a/v1.2.markdown"_s), u"v1.2"_s);
    EXPECT_EQ(fileStem(u"/a/README"_s), u"README"_s);
    // A leading dot starts the name rather than an extension, so the stem is never empty here.
    EXPECT_EQ(fileStem(u"/a/.md"_s), u".md"_s);
}

TEST(FileNames, TemplatesAreWhatANewFileHolds) {
    // The title goes into the prompt untrimmed, which gives the three spaces after "are", while
    // the name line takes the second argument, the numbered stem.
    const QString agent = newFileTemplate(u"  Code Reviewer "_s, u"code-reviewer-2"_s, SetupKind::agents);
    EXPECT_EQ(agent, u"---\n"
                     "name: code-reviewer-2\n"
                     "description: Describe when Claude should delegate to this agent.\n"
                     "tools: Read, Grep, Glob\n"
                     "---\n"
                     "\n"
                     "You are   Code Reviewer . Describe how this agent should work, what it knows and what it must "
                     "never do."_s);
    EXPECT_TRUE(frontMatterWarnings(agent, SetupKind::agents).isEmpty());

    const QString command = newFileTemplate(u"ignored"_s, u"ignored"_s, SetupKind::commands);
    EXPECT_EQ(command, u"---\n"
                       "description: What this command does\n"
                       "---\n"
                       "\n"
                       "Write the prompt here. Use $ARGUMENTS where the text typed after the command should go."_s);
    // Other names give the same text, since a command's template uses neither.
    EXPECT_EQ(newFileTemplate(u"other"_s, u"other-2"_s, SetupKind::commands), command);
}

} // namespace
