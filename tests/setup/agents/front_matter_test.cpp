/*
 * Pins down the small line-based reader of the block between "---" lines at the top of an agent or
 * command file. Parsing gives the keys and values, the warnings tell the user what is missing for
 * the given kind, and renaming edits the name inside the text. The three must agree on where a
 * block starts and ends, on a leading byte-order mark and on CRLF line ends, so many of the same
 * shapes of text come back in each table.
 */
#include "setup/agents/front_matter.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

struct ParseCase {
    // Printed when the case fails, since the loop runs all cases within one test.
    const char* what;
    QString text;
    FrontMatter expected;
};

// This is not a YAML parser: lists, escapes and comments stay plain text, and a change towards
// real YAML would break several of these cases.
TEST(FrontMatter, ParsesByItsLineRules) {
    // A block needs "---" at the very start, after an optional byte-order mark, and a line break
    // after it. It ends at the next line that begins with "---" in its first column, or at the end
    // of the text. A line that is indented or has no colon is trimmed and joined to the value
    // before it with one space, so "first" and "second part" give "first second part". A block
    // marker such as ">" is dropped only when it is the whole unquoted value. A carriage return is
    // not trimmed, so it hides closing quotes and markers.
    const QList<ParseCase> cases{
        {"empty text", u""_s, {}},
        {"heading first", u"# Title\nname: x\n"_s, {}},
        {"no line break", u"---"_s, {}},
        {"plain block",
         u"---\nname: reviewer\ndescription: Reviews code\n---\nbody: not read\n"_s,
         {{u"name"_s, u"reviewer"_s}, {u"description"_s, u"Reviews code"_s}}},
        {"anything after the opening dashes", u"---- yaml\nname: a\n---\n"_s, {{u"name"_s, u"a"_s}}},
        {"closing line with more after it", u"---\nname: a\n--- end\nmodel: b\n"_s, {{u"name"_s, u"a"_s}}},
        {"indented dashes do not close",
         u"---\nname: a\n  ---\nmodel: b\n"_s,
         {{u"name"_s, u"a ---"_s}, {u"model"_s, u"b"_s}}},
        {"unclosed block read to the end", u"---\nname: a\nmodel: b"_s, {{u"name"_s, u"a"_s}, {u"model"_s, u"b"_s}}},
        {"blank name kept as a key", u"---\nname:   \n---\n"_s, {{u"name"_s, u""_s}}},
        {"double quotes stripped", u"---\nname: \"Code Reviewer\"\n---\n"_s, {{u"name"_s, u"Code Reviewer"_s}}},
        {"single quotes stripped", u"---\nname: 'x: y'\n---\n"_s, {{u"name"_s, u"x: y"_s}}},
        {"inner text not unescaped", u"---\nname: \" a\\\"b \"\n---\n"_s, {{u"name"_s, u"a\\\"b"_s}}},
        {"lone quote stays", u"---\nname: \"\n---\n"_s, {{u"name"_s, u"\""_s}}},
        {"mixed quotes stay", u"---\nname: \"x'\n---\n"_s, {{u"name"_s, u"\"x'"_s}}},
        {"quoted block marker is its text", u"---\nname: \">\"\n---\n"_s, {{u"name"_s, u">"_s}}},
        {"block scalar joins indented lines",
         u"---\ndescription: >\n  Reviews pull requests\n  carefully\n---\n"_s,
         {{u"description"_s, u"Reviews pull requests carefully"_s}}},
        {"every block marker",
         u"---\na: |\n  x\nb: >-\n  y\nc: |-\n  z\n---\n"_s,
         {{u"a"_s, u"x"_s}, {u"b"_s, u"y"_s}, {u"c"_s, u"z"_s}}},
        {"indented list becomes one line",
         u"---\ntools:\n  - Read\n  - Grep\n---\n"_s,
         {{u"tools"_s, u"- Read - Grep"_s}}},
        {"bracket list stays as written", u"---\ntools: [Read, Grep]\n---\n"_s, {{u"tools"_s, u"[Read, Grep]"_s}}},
        {"continuation without colon",
         u"---\ndescription: first\nsecond part\n\n---\n"_s,
         {{u"description"_s, u"first second part"_s}}},
        {"indented line with colon continues",
         u"---\ndescription: a\n  b: c\n---\n"_s,
         {{u"description"_s, u"a b: c"_s}}},
        {"continuation before any key ignored", u"---\nloose text\nname: a\n---\n"_s, {{u"name"_s, u"a"_s}}},
        {"last duplicate wins", u"---\nname: first\nname: second\n---\n"_s, {{u"name"_s, u"second"_s}}},
        {"keys are case-sensitive", u"---\nName: Big\n---\n"_s, {{u"Name"_s, u"Big"_s}}},
        {"number sign is part of the value", u"---\nmodel: opus # best\n---\n"_s, {{u"model"_s, u"opus # best"_s}}},
        {"empty key", u"---\n: orphan\n---\n"_s, {{u""_s, u"orphan"_s}}},
        {"value split at the first colon only", u"---\ndescription: a: b\n---\n"_s, {{u"description"_s, u"a: b"_s}}},
        {"unicode spaces trimmed", u"---\nname:\u00A0\u2003wide\u3000\n---\n"_s, {{u"name"_s, u"wide"_s}}},
        {"byte-order mark before the block",
         u"\uFEFF---\nname: marked\ndescription: d\n---\n"_s,
         {{u"name"_s, u"marked"_s}, {u"description"_s, u"d"_s}}},
        {"byte-order mark before a heading", u"\uFEFF# Title\nname: x\n"_s, {}},
        {"CRLF keeps its CR",
         u"---\r\nname: \"x\"\r\nmodel: >\r\n---\r\n"_s,
         {{u"name"_s, u"\"x\"\r"_s}, {u"model"_s, u">\r"_s}}},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(parseFrontMatter(c.text), c.expected) << c.what;
    // Having no text at all reads the same as having no block.
    EXPECT_EQ(parseFrontMatter(std::nullopt), FrontMatter());
}

// The same text can be fine for one kind and not for the other, so each case names its kind.
struct WarningCase {
    const char* what;
    QString text;
    SetupKind kind;
    QStringList expected;
};

// The lists are compared whole, so the order counts: first the unclosed block, then the name, then
// the description. A missing block is reported alone, without the warnings for each key.
TEST(FrontMatter, WarningsInTheirOrder) {
    const QString missingAgent = u"Missing the --- front matter block. Claude won't load this as an agent."_s;
    const QString missingCommand = u"No front matter. Fine, but a description helps in the / menu."_s;
    const QString unclosed = u"The front matter isn't closed with a second --- line."_s;
    const QString name = u"Add a name: line."_s;
    const QString description = u"Add a description: line. Claude uses it to decide when to call this agent."_s;
    const QString good = u"---\nname: a\ndescription: b\n---\nbody"_s;

    // An agent needs a name and a description that are not blank, under lower-case keys, while a
    // command with any block gets no warning about its keys. A lone "---" counts here as an opened
    // block that was never closed, although the parser reads no keys from it. A block with CRLF
    // line ends still closes, because the closing line only has to begin with the dashes.
    const QList<WarningCase> cases{
        {"empty agent", u""_s, SetupKind::agents, {missingAgent}},
        {"empty command", u""_s, SetupKind::commands, {missingCommand}},
        {"heading agent", u"# Agent\n"_s, SetupKind::agents, {missingAgent}},
        {"complete agent", good, SetupKind::agents, {}},
        {"complete command", good, SetupKind::commands, {}},
        {"single line of dashes, agent", u"---"_s, SetupKind::agents, {unclosed, name, description}},
        {"single line of dashes, command", u"---"_s, SetupKind::commands, {unclosed}},
        {"unclosed with both keys", u"---\nname: a\ndescription: b\n"_s, SetupKind::agents, {unclosed}},
        {"blank name", u"---\nname:\ndescription: b\n---\n"_s, SetupKind::agents, {name}},
        {"capitalised keys", u"---\nName: a\nDescription: b\n---\n"_s, SetupKind::agents, {name, description}},
        {"command without description", u"---\nargument-hint: x\n---\n"_s, SetupKind::commands, {}},
        {"CRLF block still closes", u"---\r\nname: a\r\ndescription: b\r\n---\r\n"_s, SetupKind::agents, {}},
        {"byte-order mark before a complete agent", u"\uFEFF"_s + good, SetupKind::agents, {}},
        {"byte-order mark before an unclosed command", u"\uFEFF---\nname: a\n"_s, SetupKind::commands, {unclosed}},
        {"byte-order mark alone", u"\uFEFF"_s, SetupKind::agents, {missingAgent}},
    };
    for (const WarningCase& c : cases)
        EXPECT_EQ(frontMatterWarnings(c.text, c.kind), c.expected) << c.what;
}

// The last name line is the one to change because the parser lets the last duplicate win, so the
// new name is the one read back.
TEST(FrontMatter, RenamingChangesTheValueOfTheLastNameLineOnly) {
    // All other text must come through unchanged, including the byte-order mark, the CRLF line
    // ends and a "name:" line in the body. Only the spacing before the value is made even: "name:
    // b" becomes "name: new". Without a block or a name line nothing is added.
    const struct {
        const char* what;
        QString text;
        QString expected;
    } cases[]{
        {"plain", u"---\nname: old\ndescription: d\n---\nname: body\n"_s,
         u"---\nname: new\ndescription: d\n---\nname: body\n"_s},
        {"last of two", u"---\nname: a\nname:  b\n---\n"_s, u"---\nname: a\nname: new\n---\n"_s},
        {"CRLF", u"---\r\nname: old\r\n---\r\n"_s, u"---\r\nname: new\r\n---\r\n"_s},
        {"byte-order mark kept", u"\uFEFF---\nname: old\n---\n"_s, u"\uFEFF---\nname: new\n---\n"_s},
        {"no name line", u"---\ndescription: d\n---\n"_s, u"---\ndescription: d\n---\n"_s},
        {"no block", u"\uFEFFname: old\n"_s, u"\uFEFFname: old\n"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withFrontMatterName(c.text, u"new"_s), c.expected) << c.what;
}

} // namespace
