/*
 * Checks that real folders below the temporary home come back as the right lists of agent and
 * command files. Files are written there, usually under codeDir(), then listFiles is called for
 * one SetupKind and its names, paths, front matter fields and loadProblem marks are compared. The
 * tests share the same paths and expect exact lists, so they need a home that holds nothing left
 * by another test. The last test covers the small helpers that tie a SetupKind to its folder and
 * noun.
 */
#include "setup/agents/agent_files.h"
#include "setup/agents/file_names.h"

#include "platform/file_ops.h"

#include "test_home.h"

#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;
using testsupport::writeFile;

namespace {

// Made when asked: the temporary home is set only once main runs.
QString codeDir() {
    return home() + u"/Claude Code"_s;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the names.
QStringList names(const QList<AgentFile>& list) {
    QStringList result;
    for (const AgentFile& file : list)
        result.append(file.name);
    return result;
}

TEST(AgentFiles, ListsMarkdownFilesWithTheirFrontMatter) {
    const QString folder = codeDir() + u"/agents"_s;
    writeFile(folder + u"/reviewer.md"_s,
              "---\nname: Code Reviewer\ndescription: Reviews diffs\nmodel: opus\ntools: Read, Grep\n---\nbody\n");
    // The ending is matched without regard to case, and without front matter the name falls back
    // to the file name less its ending: "plain".
    writeFile(folder + u"/plain.MD"_s, "No front matter here.");
    writeFile(folder + u"/nested/deep/writer.md"_s, "---\ndescription: Writes\n---\n");
    // A name key without a value still counts as given: the file is listed with an empty name, not
    // as "blank-name", and therefore sorts first.
    writeFile(folder + u"/blank-name.md"_s, "---\nname:\n---\n");
    writeFile(folder + u"/.hidden.md"_s, "---\nname: hidden\n---\n");
    // A visible file inside a hidden folder is left out just like a hidden file.
    writeFile(folder + u"/.git/inside.md"_s, "---\nname: in hidden folder\n---\n");
    writeFile(folder + u"/notes.txt"_s, "---\nname: text file\n---\n");
    writeFile(folder + u"/latin1.md"_s, QByteArray("---\nname: caf\xe9\n---\n"));
    writeFile(codeDir() + u"/commands/other.md"_s, "---\nname: a command\n---\n");

    const QList<AgentFile> files = listFiles(codeDir(), SetupKind::agents);
    EXPECT_EQ(names(files), (QStringList{u""_s, u"Code Reviewer"_s, u"latin1"_s, u"plain"_s, u"writer"_s}));

    // The indexes used from here on follow the sorted order checked above: 1 is "Code Reviewer", 2
    // is "latin1", 4 is "writer".
    const AgentFile& reviewer = files.at(1);
    EXPECT_EQ(reviewer.url, folder + u"/reviewer.md"_s);
    EXPECT_EQ(reviewer.description, u"Reviews diffs"_s);
    EXPECT_EQ(reviewer.model, u"opus"_s);
    EXPECT_EQ(reviewer.tools, u"Read, Grep"_s);
    EXPECT_EQ(reviewer.modified, QFileInfo(reviewer.url).lastModified());

    // Not valid UTF-8: listed under its file name with nothing else known.
    const AgentFile& latin1 = files.at(2);
    EXPECT_TRUE(latin1.description.isEmpty());
    EXPECT_EQ(files.at(4).url, folder + u"/nested/deep/writer.md"_s);
    EXPECT_EQ(files.at(4).description, u"Writes"_s);
}

// Claude Code loads an agent from a file whose name ends in ".md" only, in lower case.
TEST(AgentFiles, AnAgentFileNotEndingInLowerCaseMdIsMarked) {
    const QByteArray agent = "---\nname: helper\ndescription: d\n---\n";
    // The stems differ by more than case, so a file system that ignores case still keeps three
    // separate files.
    for (const QString& name : {u"lower.md"_s, u"upper.MD"_s, u"mixed.Md"_s})
        writeFile(codeDir() + u"/agents/"_s + name, agent);
    writeFile(codeDir() + u"/commands/upper.MD"_s, agent);
    for (const AgentFile& file : listFiles(codeDir(), SetupKind::agents))
        EXPECT_EQ(!file.loadProblem, file.url.endsWith(u"/lower.md"_s)) << file.url.toStdString();
    EXPECT_EQ(listFiles(codeDir(), SetupKind::agents).size(), 3);
    // The same content under an upper-case ending carries no mark as a command: the rule about the
    // ending is for agents.
    EXPECT_FALSE(listFiles(codeDir(), SetupKind::commands).first().loadProblem);
}

// Claude Code reads a file that isn't all UTF-8 with each stray byte replaced (recorded with Claude Code 2.1.351: a
// description "caf\xe9" from a cp1252 editor loads), so the marker judges that text.
TEST(AgentFiles, AnAgentFileThatIsNotUtf8IsJudgedAsClaudeCodeReadsIt) {
    const QString folder = codeDir() + u"/agents"_s;
    writeFile(folder + u"/loads.md"_s, QByteArray("---\nname: foo\ndescription: caf\xe9\n---\nbody\n"));
    writeFile(folder + u"/no-description.md"_s, QByteArray("---\nname: caf\xe9\n---\nbody\n"));
    for (const AgentFile& file : listFiles(codeDir(), SetupKind::agents))
        EXPECT_EQ(!file.loadProblem, file.url.endsWith(u"/loads.md"_s))
            << file.url.toStdString() << ": " << file.loadProblem.value_or(u"loads"_s).toStdString();
}

TEST(AgentFiles, AMissingFolderListsAsEmpty) {
    EXPECT_TRUE(listFiles(home() + u"/nowhere"_s, SetupKind::commands).isEmpty());
    // Here the path exists but is a plain file, which has to give an empty list just as a missing
    // folder does.
    writeFile(home() + u"/file-not-folder/commands"_s, "x");
    EXPECT_TRUE(listFiles(home() + u"/file-not-folder"_s, SetupKind::commands).isEmpty());
}

TEST(AgentFiles, SortIgnoresCaseAndKeepsTheFolderOrderOfEqualNames) {
    const QString folder = codeDir() + u"/commands"_s;
    for (const QString& name : {u"beta"_s, u"Alpha"_s, u"gamma"_s, u"alpha"_s, u"ALPHA"_s, u"Beta"_s})
        writeFile(folder + u"/"_s + name + u".md"_s, "");

    // The order in which a folder gives its entries isn't fixed, so the expected order of equal
    // names is read from the folder itself. This also holds where the file system ignores case and
    // keeps fewer than six files.
    QStringList enumerated;
    QDirIterator entries(folder, QDir::Files);
    while (entries.hasNext())
        enumerated.append(fileStem(entries.next()));
    // Picks the names that equal `lower` once lowered, in folder order: from "ALPHA", "beta",
    // "alpha" it takes "ALPHA", "alpha" for "alpha".
    const auto inFolderOrder = [&](const QString& lower) {
        QStringList result;
        for (const QString& name : enumerated)
            if (name.toLower() == lower)
                result.append(name);
        return result;
    };

    const QStringList listed = names(listFiles(codeDir(), SetupKind::commands));
    EXPECT_EQ(listed, inFolderOrder(u"alpha"_s) + inFolderOrder(u"beta"_s) + inFolderOrder(u"gamma"_s));
}

TEST(AgentFiles, KindsNameTheirFolders) {
    EXPECT_EQ(allSetupKinds(), (QList<SetupKind>{SetupKind::agents, SetupKind::commands}));
    // A trailing slash on the base folder must not double in the result.
    EXPECT_EQ(kindFolder(u"/c/"_s, SetupKind::agents), u"/c/agents"_s);
    EXPECT_EQ(kindFolder(u"/c"_s, SetupKind::commands), u"/c/commands"_s);
    EXPECT_EQ(noun(SetupKind::agents), u"agent"_s);
    EXPECT_EQ(noun(SetupKind::commands), u"command"_s);
    EXPECT_EQ(setupKindNamed(u"commands"_s), SetupKind::commands);
    // Kind names are matched with their case, and an unknown one gives no value instead of a
    // default kind.
    EXPECT_EQ(setupKindNamed(u"Agents"_s), std::nullopt);
}

} // namespace
