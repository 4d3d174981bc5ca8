/*
 * Exercises AgentsEditor against real Markdown files in a temporary profile, for both agents and
 * commands. A test lays out files, builds an editor on the profile and the shared store, drives it
 * through calls such as select, setText, save, copy or pull, then compares the editor's state and
 * status message with the bytes on disk. Files written behind an editor's back show up after
 * reload() or in a newly built editor, so the order of writing, building and reloading matters.
 * Names and front matter are also checked with an external YAML reader, so that the editor's own
 * parser is not its own judge.
 */
#include "setup/agents/agents_editor.h"

#include "platform/file_ops.h"

#include "setup_fixture.h"
#include "shell_run.h"
#include "unprivileged_run.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;
using testsupport::readFile;
using testsupport::writeFile;
using Answer = AgentsEditor::UnsavedAnswer;
using Outcome = AgentsEditor::SelectOutcome;

namespace {

// Gives each test a "Work" profile holding three agents. The member initialisers run at
// construction, before SetUp, and agents is built from work, so the two must stay declared in this
// order.
class AgentsEditorTest : public testsupport::SetupFixture {
protected:
    Profile work = addProfile(u"Work"_s);
    QString agents = work.codeDir + u"/agents"_s;

    void SetUp() override {
        writeFile(agents + u"/reviewer.md"_s,
                  "---\nname: reviewer\ndescription: Reviews code\ntools: Read, Grep, Glob\n---\nbody r");
        // Alpha has no space in its name, description or model, while its body does have one. The
        // search test relies on that to show that the body is not searched.
        writeFile(agents + u"/alpha.md"_s, "---\nname: alpha\ndescription: First\nmodel: opus\n---\nbody a");
        // Sits in a subfolder so that listing has to descend into folders. Its path sorts before
        // reviewer.md, yet the tests expect tester last, so the list is not in plain path order.
        writeFile(agents + u"/nested/tester.md"_s, "---\nname: tester\ndescription: Runs tests\n---\nbody t");
    }

    // Reduces a list to its names in list order, so that comparing two results checks order as
    // well as membership.
    QStringList names(const QList<AgentFile>& items) {
        QStringList result;
        for (const AgentFile& item : items)
            result.append(item.name);
        return result;
    }
};

TEST_F(AgentsEditorTest, TheSearchFiltersTheListButNotTheCountOrTheSelection) {
    AgentsEditor editor(work, SetupKind::agents, store);
    EXPECT_EQ(names(editor.items()), (QStringList{u"alpha"_s, u"reviewer"_s, u"tester"_s}));
    // No select() call has been made: a new editor opens the first item of its list, and many
    // tests below start from alpha on that basis.
    EXPECT_EQ(editor.selection(), agents + u"/alpha.md"_s);
    EXPECT_EQ(editor.text(), u"---\nname: alpha\ndescription: First\nmodel: opus\n---\nbody a"_s);

    struct Case {
        QString query;
        QStringList shown;
    };
    // Matching ignores case and reaches beyond the name: "GREP" finds reviewer through its tools
    // and "RUNS" finds tester through its description. The query is not trimmed, so a single space
    // matches "Reviews code" and "Runs tests" but drops alpha. "testsgl" must match nothing, as no
    // field contains it.
    const QList<Case> cases{
        {u""_s, {u"alpha"_s, u"reviewer"_s, u"tester"_s}},
        {u"GREP"_s, {u"reviewer"_s}},
        {u"testsgl"_s, {}},
        {u"RUNS"_s, {u"tester"_s}},
        {u" "_s, {u"reviewer"_s, u"tester"_s}},
    };
    for (const Case& c : cases) {
        editor.setQuery(c.query);
        EXPECT_EQ(names(editor.filteredItems()), c.shown) << c.query.toStdString();
        // items() keeps the full list whatever the query, so a count taken from it does not shrink
        // while someone types.
        EXPECT_EQ(editor.items().size(), 3);
        EXPECT_EQ(editor.selectedItem()->name, u"alpha"_s) << "a hidden row stays in the editor";
    }
}

// Walks one editor through all three answers in turn. Each step starts from the selection and text
// the previous one left, so the steps cannot be reordered.
TEST_F(AgentsEditorTest, TheUnsavedChangesQuestionHasThreeAnswers) {
    AgentsEditor editor(work, SetupKind::agents, store);
    const QString alpha = agents + u"/alpha.md"_s;
    const QString reviewer = agents + u"/reviewer.md"_s;

    EXPECT_EQ(editor.select(alpha), Outcome::unchanged);
    editor.setText(u"edited"_s);
    // Choosing the row already open is no switch, so the edits are not at stake and the answer is
    // unchanged even with a dirty text.
    EXPECT_EQ(editor.select(alpha), Outcome::unchanged) << "the selected row asks nothing";

    EXPECT_EQ(editor.select(reviewer), Outcome::askUnsaved);
    // While the question is open the selection stays where it was; select() holds back the move
    // until answerUnsaved() settles it.
    EXPECT_EQ(editor.selection(), alpha);
    editor.answerUnsaved(Answer::keepEditing);
    EXPECT_EQ(editor.selection(), alpha);
    EXPECT_EQ(editor.text(), u"edited"_s);
    EXPECT_FALSE(editor.isAskingUnsaved());

    EXPECT_EQ(editor.select(reviewer), Outcome::askUnsaved);
    editor.answerUnsaved(Answer::discard);
    EXPECT_EQ(editor.selection(), reviewer);
    EXPECT_EQ(editor.text(), u"---\nname: reviewer\ndescription: Reviews code\ntools: Read, Grep, Glob\n---\nbody r"_s);
    // Discarding drops the edits from memory without a write: alpha still has its stored bytes
    // although its text had been "edited".
    EXPECT_EQ(readFile(alpha), "---\nname: alpha\ndescription: First\nmodel: opus\n---\nbody a");

    editor.setText(u"---\nname: reviewer\ndescription: Better\n---\n"_s);
    // Clearing the selection counts as a switch too, so it asks the same question when there are
    // unsaved edits.
    EXPECT_EQ(editor.select(std::nullopt), Outcome::askUnsaved);
    editor.answerUnsaved(Answer::saveAndSwitch);
    EXPECT_EQ(readFile(reviewer), "---\nname: reviewer\ndescription: Better\n---\n");
    EXPECT_EQ(editor.selection(), std::nullopt);
    // The message about the save outlives the switch, so the user still learns what happened to
    // the file they have just left.
    EXPECT_EQ(editor.message(), u"Saved. Claude Code picks it up the next time a session starts."_s);
}

// A failed save must cancel the switch: moving on would replace the only copy of the edits with
// the next file's text. The question still closes, leaving a dirty editor and a message that tells
// why.
TEST_F(AgentsEditorTest, SaveAndSwitchStaysOnTheFileWhenTheSaveFails) {
    AgentsEditor editor(work, SetupKind::agents, store);
    const QString alpha = agents + u"/alpha.md"_s;
    editor.setText(u"precious edits"_s);
    // A folder where the file was: the write cannot replace it.
    files::removeItem(alpha);
    // The editor was built before this swap, so it still holds alpha as an open file, and the
    // failure first appears when it tries to write.
    testsupport::makeFolder(alpha);

    EXPECT_EQ(editor.select(agents + u"/reviewer.md"_s), Outcome::askUnsaved);
    editor.answerUnsaved(Answer::saveAndSwitch);
    EXPECT_EQ(editor.selection(), alpha);
    EXPECT_EQ(editor.text(), u"precious edits"_s);
    EXPECT_TRUE(editor.isDirty());
    ASSERT_TRUE(editor.message().has_value());
    EXPECT_TRUE(editor.message()->startsWith(u"Couldn't save: "_s)) << editor.message()->toStdString();
    EXPECT_FALSE(editor.isAskingUnsaved());
}

TEST_F(AgentsEditorTest, NewDuplicateAndTrashSelectWhatTheyMade) {
    AgentsEditor editor(work, SetupKind::agents, store);
    editor.createNew(u" \t"_s);
    // A name of nothing but spaces and tabs creates no file, so the count stays at the three from
    // SetUp.
    EXPECT_EQ(editor.items().size(), 3);

    editor.setText(u"dropped"_s);
    // Creating asks no unsaved question: the "dropped" text gives way to the new file's. The typed
    // name is trimmed, lowercased and its inner space turned into a hyphen, so "  Code Helper "
    // becomes code-helper.
    editor.createNew(u"  Code Helper "_s);
    const QString created = agents + u"/code-helper.md"_s;
    EXPECT_EQ(editor.selection(), created);
    EXPECT_EQ(editor.items().size(), 4);
    EXPECT_EQ(editor.text(), QString::fromUtf8(readFile(created)));
    EXPECT_FALSE(editor.isDirty());

    editor.duplicate();
    EXPECT_EQ(editor.selection(), agents + u"/code-helper-2.md"_s);
    // The duplicate takes the next free number, and its name line follows the new file stem.
    // Replacing that line in the original's bytes must give the copy exactly, so any other
    // difference fails here.
    EXPECT_EQ(readFile(agents + u"/code-helper-2.md"_s),
              readFile(created).replace("name: code-helper", "name: code-helper-2"));

    EXPECT_EQ(editor.trashTitle(), u"Move “code-helper-2” to the Trash?"_s);
    editor.trashSelected();
    EXPECT_FALSE(files::exists(agents + u"/code-helper-2.md"_s));
    // After a trash the selection falls back to the first remaining item, here alpha, rather than
    // to the neighbour of the removed row.
    EXPECT_EQ(editor.selection(), agents + u"/alpha.md"_s);
    // Each pass trashes the selected file and leaves another one selected, until the list is empty
    // and selectedItem() has nothing to give. The text must then be empty as well.
    while (editor.selectedItem())
        editor.trashSelected();
    EXPECT_TRUE(editor.items().isEmpty());
    EXPECT_EQ(editor.text(), u""_s);
}

TEST_F(AgentsEditorTest, EveryFileMadeHereCarriesANameOfItsOwn) {
    AgentsEditor editor(work, SetupKind::agents, store);
    editor.createNew(u"Helper"_s);
    editor.createNew(u"Helper"_s);
    // The second Helper finds helper.md taken and becomes helper-2.md. The name inside has to move
    // with it, or two agents would share one name.
    EXPECT_TRUE(readFile(agents + u"/helper-2.md"_s).contains("\nname: helper-2\n"));

    // CRLF endings show that the rename edits the name's value in place: rebuilding the block with
    // plain newlines would change the other lines.
    writeFile(agents + u"/crlf.md"_s, "---\r\nname: crlf\r\ndescription: Kept\r\n---\r\nbody\r\n");
    editor.reload();
    editor.select(agents + u"/crlf.md"_s);
    editor.duplicate();
    EXPECT_EQ(readFile(agents + u"/crlf-2.md"_s), "---\r\nname: crlf-2\r\ndescription: Kept\r\n---\r\nbody\r\n")
        << "only the name changes";
    writeFile(agents + u"/marked.md"_s, "\xef\xbb\xbf---\nname: marked\ndescription: Kept\n---\nbody\n");
    editor.reload();
    editor.select(agents + u"/marked.md"_s);
    editor.duplicate();
    EXPECT_EQ(readFile(agents + u"/marked-2.md"_s), "\xef\xbb\xbf---\nname: marked-2\ndescription: Kept\n---\nbody\n")
        << "the byte-order mark stays";

    const Profile hobby = addProfile(u"Hobby"_s);
    editor.select(agents + u"/alpha.md"_s);
    // Copied twice on purpose. The first copy finds a free place and keeps the file byte for byte;
    // the second meets alpha.md and becomes alpha-2 in both file name and front matter.
    editor.copy({hobby});
    editor.copy({hobby});
    EXPECT_EQ(readFile(hobby.codeDir + u"/agents/alpha.md"_s), readFile(agents + u"/alpha.md"_s));
    EXPECT_EQ(readFile(hobby.codeDir + u"/agents/alpha-2.md"_s),
              "---\nname: alpha-2\ndescription: First\nmodel: opus\n---\nbody a");
    EXPECT_TRUE(editor.sharedNames().isEmpty());

    // Files made elsewhere may still share a name: the list is told.
    writeFile(agents + u"/other.md"_s, "---\nname: alpha\n---\n");
    // Two files with an empty name must not count as sharing one, so the expected set holds just
    // alpha, which alpha.md and other.md both use.
    writeFile(agents + u"/blank.md"_s, "---\nname:\n---\n");
    writeFile(agents + u"/blank-too.md"_s, "---\nname:\n---\n");
    editor.reload();
    EXPECT_EQ(editor.sharedNames(), QSet<QString>{u"alpha"_s});
}

TEST_F(AgentsEditorTest, CopyGoesToEveryProfileItCanWriteAndNamesOnlyThose) {
    const Profile hobby = addProfile(u"Hobby"_s);
    Profile broken = addProfile(u"Broken"_s);
    // A plain file now stands at the profile's folder path, so no agents folder can exist beneath
    // it and each copy to this profile fails.
    writeFile(broken.codeDir, "a file where the folder should be");
    writeFile(hobby.codeDir + u"/agents/alpha.md"_s, "theirs");
    AgentsEditor editor(work, SetupKind::agents, store);

    editor.setText(u"unsaved"_s);
    editor.copy({hobby, broken});
    // One target succeeds and one fails: the message names the profile that received the file and
    // leaves out Broken. Further down, copying to Broken alone has nobody to name and reports the
    // failure instead.
    EXPECT_EQ(editor.message(), u"Copied “alpha” to Hobby. Existing files are never overwritten."_s);
    EXPECT_EQ(readFile(hobby.codeDir + u"/agents/alpha.md"_s), "theirs");
    EXPECT_EQ(readFile(hobby.codeDir + u"/agents/alpha-2.md"_s),
              "---\nname: alpha-2\ndescription: First\nmodel: opus\n---\nbody a")
        << "the file as stored, not the edits, named after its file";

    editor.copy({broken});
    EXPECT_EQ(editor.message(), u"Couldn't copy."_s);
}

// A profile's name may hold a line break or a tab; the status line shows it on one line, each as a space.
TEST_F(AgentsEditorTest, ProfileNamesInTheStatusLineShowOnOneLine) {
    const Profile other = addProfile(u"Hobby\nline\ttwo"_s);
    writeFile(other.codeDir + u"/agents/gamma.md"_s, "g");
    AgentsEditor editor(work, SetupKind::agents, store);
    editor.copy({other});
    EXPECT_EQ(editor.message(), u"Copied “alpha” to Hobby line two. Existing files are never overwritten."_s);
    editor.pull(other);
    // The copy above already put alpha.md into the other profile, so the pull finds two files
    // there: gamma is new here and alpha is kept. That gives one pulled, in the singular, and one
    // already here.
    EXPECT_EQ(editor.message(), u"Pulled 1 agent from Hobby line two (1 already here, kept as they are)."_s);
}

TEST_F(AgentsEditorTest, OtherProfilesLeaveOutEveryProfileSharingTheFolder) {
    const Profile hobby = addProfile(u"Hobby"_s);
    Profile alias = addProfile(u"Alias"_s);
    testsupport::makeLink(work.codeDir, hobby.codeDir + u" link"_s);
    // The alias reaches Work's folder through a link and ends in a slash, so comparing path
    // strings would miss the match. The folders have to be compared by what they resolve to, which
    // leaves just Hobby.
    alias.codeDir = hobby.codeDir + u" link/"_s;
    store.update(alias);
    AgentsEditor editor(work, SetupKind::agents, store);
    ASSERT_EQ(editor.otherProfiles().size(), 1);
    EXPECT_EQ(editor.otherProfiles().first().name, u"Hobby"_s);
}

TEST_F(AgentsEditorTest, ImportPullAndExportSayWhatTheyDid) {
    const Profile hobby = addProfile(u"Hobby"_s);
    writeFile(hobby.codeDir + u"/agents/alpha.md"_s, "theirs");
    writeFile(hobby.codeDir + u"/agents/beta.md"_s, "b");
    writeFile(hobby.codeDir + u"/agents/gamma.md"_s, "g");
    AgentsEditor editor(work, SetupKind::agents, store);

    editor.pull(hobby);
    // Hobby offers alpha, beta and gamma. Alpha exists here and is kept, the other two come over,
    // and 3 + 2 gives the five items expected next.
    EXPECT_EQ(editor.message(), u"Pulled 2 agents from Hobby (1 already here, kept as they are)."_s);
    EXPECT_EQ(editor.items().size(), 5);

    writeFile(hobby.codeDir + u"/extra.md"_s, "x");
    editor.importFiles({hobby.codeDir + u"/extra.md"_s, hobby.codeDir + u"/missing.md"_s});
    // The count covers files that really arrived: two paths were given, but missing.md does not
    // exist, so the message says one.
    EXPECT_EQ(editor.message(), u"Imported 1 agent."_s);
    editor.importFiles({});
    EXPECT_EQ(editor.message(), u"Imported 0 agents."_s);

    editor.setText(u"exported edits"_s);
    editor.exportTo(home() + u"/out file.md"_s);
    // Export writes the text in the editor, unsaved edits included, whereas copy sends the file as
    // stored.
    EXPECT_EQ(readFile(home() + u"/out file.md"_s), "exported edits");
    EXPECT_EQ(editor.message(), u"Exported to ~/out file.md."_s);
    editor.exportTo(home() + u"/typed bare"_s);
    EXPECT_EQ(readFile(home() + u"/typed bare.md"_s), "exported edits");
    EXPECT_FALSE(files::exists(home() + u"/typed bare"_s));
    EXPECT_EQ(editor.message(), u"Exported to ~/typed bare.md."_s);
    editor.exportTo(home() + u"/review.v2"_s);
    EXPECT_EQ(readFile(home() + u"/review.v2.md"_s), "exported edits") << "a dot in the name is not an extension";
    EXPECT_FALSE(files::exists(home() + u"/review.v2"_s));
    editor.setText(u"newer edits"_s);
    editor.exportTo(home() + u"/typed bare"_s);
    // With ".md" added, the target is a file the user did not type, so it must not be replaced
    // silently. The earlier export keeps its content and the message names the full file name.
    EXPECT_EQ(readFile(home() + u"/typed bare.md"_s), "exported edits") << "nobody was asked about replacing it";
    EXPECT_EQ(editor.message(), u"Couldn't export: “typed bare.md” already exists."_s);
    editor.exportTo(home() + u"/no such folder/out.md"_s);
    ASSERT_TRUE(editor.message().has_value());
    EXPECT_TRUE(editor.message()->startsWith(u"Couldn't export: "_s)) << editor.message()->toStdString();
}

// The "name" of a file's front matter as a YAML reader gives it: {"type": ..., "value": ...}, where type is the
// reader's type name (str, int, bool, NoneType, ...), or {"error": ...} when the block is not YAML at all.
QJsonObject yamlName(const QString& path) {
    // With -c, the argument after the script arrives as sys.argv[1]. Splitting at "---" makes
    // piece 1 the front matter, so a path passed here needs a block whose values contain no "---".
    // Parse errors are caught and printed as JSON with exit code 0; an unreadable file or a
    // missing yaml module ends in a non-zero code instead.
    const testsupport::ShellResult result =
        testsupport::runClean(u"/usr/bin/python3"_s, {u"-c"_s, uR"(import json, sys, yaml
text = open(sys.argv[1], encoding="utf-8").read()
try:
    value = yaml.safe_load(text.split("---")[1]).get("name")
    print(json.dumps({"type": type(value).__name__, "value": str(value)}))
except Exception as error:
    print(json.dumps({"error": str(error)}))
)"_s,
                                                      path});
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    return QJsonDocument::fromJson(result.output).object();
}

TEST_F(AgentsEditorTest, NamesWrittenForNewAndDuplicatedAgentsAreTextAYAMLReaderAccepts) {
    struct Case {
        QString typed;    // the name typed for New, and the stem of a file that is duplicated
        QString expected; // the name the reader must give the new file
    };
    // Written bare, many of these names would be read as something else: 2025 as a number, true as
    // a boolean, null as nothing and 2025-01-31 as a date. The expected value is the typed name
    // tidied up, yet still text.
    const QList<Case> cases{
        {u"Review: strict"_s, u"review-strict"_s},
        {u"#notes"_s, u"notes"_s},
        {u"2025"_s, u"2025"_s},
        {u"true"_s, u"true"_s},
        {u"No"_s, u"no"_s},
        {u"1e3"_s, u"1e3"_s},
        {u"0x1F"_s, u"0x1f"_s},
        {u"2025-01-31"_s, u"2025-01-31"_s},
        {u"  leading spaces"_s, u"leading-spaces"_s},
        {u"Prüfer Ærø"_s, u"prüfer-ærø"_s},
        {u"null"_s, u"null"_s},
    };
    const auto expectText = [](const QString& path, const QString& expected) {
        const QJsonObject name = yamlName(path);
        EXPECT_EQ(name.value(u"type"_s).toString(), u"str"_s) << name.value(u"error"_s).toString().toStdString();
        EXPECT_EQ(name.value(u"value"_s).toString(), expected);
    };
    AgentsEditor editor(work, SetupKind::agents, store);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        editor.createNew(c.typed);
        ASSERT_TRUE(editor.selection());
        expectText(*editor.selection(), c.expected);
        // Catches what the YAML 1.1 reader lets pass, such as a bare 1e3, which it takes for text
        // while the core schema reads a number. The failure text dereferences loadProblem, which
        // works because it is evaluated only when a problem is present.
        EXPECT_FALSE(editor.selectedItem()->loadProblem) << editor.selectedItem()->loadProblem->toStdString();

        // A file named by hand, duplicated: the copy is named after its own stem.
        const QString original = agents + u"/"_s + c.typed + u".md"_s;
        // The name inside is a placeholder x, so an expected result such as "review-strict-2" can
        // only come from the file's stem. For names that need no tidying, such as 2025, this
        // overwrites the file just created.
        writeFile(original, "---\nname: x\ndescription: d\n---\n");
        editor.reload();
        editor.select(original);
        ASSERT_EQ(editor.selection(), original);
        editor.duplicate();
        ASSERT_NE(editor.selection(), original);
        expectText(*editor.selection(), c.expected + u"-2"_s);
    }
}

// The marker judges as Claude Code does: its reader follows YAML 1.2's core schema, where only a few spellings are
// null, booleans or numbers, while the YAML reader at hand follows YAML 1.1, which takes more of them (yes, Off, 1_000,
// dates) for something other than text. Where the two schemas agree, that reader confirms the row.
TEST_F(AgentsEditorTest, TheListMarksAgentsWhoseFrontMatterClaudeCodeWouldNotLoad) {
    struct Case {
        QByteArray nameLine;
        bool loads;
        bool yamlAgrees = true; // whether a YAML 1.1 reader reads the name as the core schema does
    };
    // A row with a final false skips the outside reader. For most of them the schemas differ, but
    // the two "-helper" rows are text in both: a leading hyphen is refused as a name, quoted or
    // not. Likewise "a:b" is valid YAML text and is refused for its colon.
    const QList<Case> cases{
        {"name: helper", true},
        {"name: \"2025\"", true},
        {"name: 'true'", true},
        {"name: prüfer", true},
        {"name: helper # a comment", true},
        {"name: \"a#b\" # quoted", true},
        {"name: y", true},
        {"name: tRUE", true},
        {"name: NuLL", true},
        {"name: Off", true, false},
        {"name: yes", true, false},
        {"name: 1_000", true, false},
        {"name: 2025-01-31", true, false},
        {"name: 0b101", true, false},
        {"name: Review: strict", false},
        {"name: \"a:b\"", false},
        {"name: #notes", false},
        {"name: 2025", false},
        {"name: 2025 # a year", false},
        {"name: -12", false},
        {"name: true", false},
        {"name: FALSE", false},
        {"name: ~", false},
        {"name: Null", false},
        {"name: 12.5", false},
        {"name: .inf", false},
        {"name: -.Inf", false},
        {"name: .NaN", false},
        {"name: 0x1F", false},
        {"name: [a, b]", false},
        {"name: 1e3", false, false},
        {"name: 0o17", false, false},
        {"name: -helper", false, false},
        {"name: \"-helper\"", false, false},
    };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.nameLine.toStdString());
        const QString path = agents + u"/case-%1.md"_s.arg(i);
        writeFile(path, "---\n" + c.nameLine + "\ndescription: d\n---\nbody\n");
        // A new editor per row lists the folder again. Files of earlier rows stay there, so the
        // row's own item is found by path and not by position or name.
        AgentsEditor editor(work, SetupKind::agents, store);
        std::optional<AgentFile> item;
        for (const AgentFile& candidate : editor.items())
            if (candidate.url == path)
                item = candidate;
        ASSERT_TRUE(item);
        EXPECT_EQ(!item->loadProblem, c.loads);
        if (c.yamlAgrees) {
            const QJsonObject name = yamlName(path);
            // A colon counts against the name here because the loading rule forbids it, which the
            // YAML reader knows nothing of. For "a:b" the reader says str, the colon makes text
            // false, and that equals loads.
            const bool text =
                name.value(u"type"_s).toString() == u"str" && !name.value(u"value"_s).toString().contains(u':');
            EXPECT_EQ(text, c.loads) << "the reader says " << QJsonDocument(name).toJson().toStdString();
        }
    }

    struct FileCase {
        const char* what;
        QByteArray content;
        bool loads;
    };
    // These rows vary the file around the name: encoding, tabs and the description, which must be
    // present and not null. A quoted "~" is text and passes while a bare ~ is null. The stray
    // Latin-1 byte does not stop loading, although the editor treats such a file as unreadable.
    const QList<FileCase> files{
        {"a byte-order mark before the block", "\xef\xbb\xbf---\nname: marked\ndescription: d\n---\n", true},
        {"the name on the line under its key", "---\nname:\n  helper\ndescription: d\n---\n", true},
        {"a quoted tilde as description", "---\nname: helper\ndescription: \"~\"\n---\n", true},
        {"a tab after a key's colon", "---\nname:\thelper\ndescription: d\n---\n", true},
        {"a tab in a value's continuation", "---\nname: helper\ndescription: d\n\tsee http://x\n---\n", true},
        {"no block", "Just text.\n", false},
        {"not UTF-8, which Claude Code reads with U+FFFD for the stray byte",
         "---\nname: caf\xe9\ndescription: d\n---\n", true},
        {"no description", "---\nname: helper\n---\n", false},
        {"an empty description", "---\nname: helper\ndescription:\n---\n", false},
        {"a null description", "---\nname: helper\ndescription: ~\n---\n", false},
        {"a null description and a comment", "---\nname: helper\ndescription: null # none yet\n---\n", false},
        {"a tab-indented key", "---\nname: helper\n\tdescription: d\n---\n", false},
        {"a key indented with spaces and a tab", "---\nname: helper\ndescription: d\n  \tmodel: opus\n---\n", false},
        {"a byte-order mark and no description", "\xef\xbb\xbf---\nname: marked\n---\n", false},
    };
    for (qsizetype i = 0; i < files.size(); ++i) {
        const FileCase& c = files[i];
        SCOPED_TRACE(c.what);
        const QString path = agents + u"/file-%1.md"_s.arg(i);
        writeFile(path, c.content);
        AgentsEditor editor(work, SetupKind::agents, store);
        std::optional<AgentFile> item;
        for (const AgentFile& candidate : editor.items())
            if (candidate.url == path)
                item = candidate;
        ASSERT_TRUE(item);
        // Uses value_or because this check can also fail when a problem was expected and none was
        // found, and then there is no text to dereference.
        EXPECT_EQ(!item->loadProblem, c.loads) << item->loadProblem.value_or(QString()).toStdString();
    }

    AgentsEditor commands(work, SetupKind::commands, store);
    writeFile(work.codeDir + u"/commands/plain.md"_s, "Just a prompt.\n");
    // The editor was built before plain.md was written, so it has to list the folder again to see
    // it.
    commands.reload();
    ASSERT_EQ(commands.items().size(), 1);
    EXPECT_FALSE(commands.items().first().loadProblem) << "commands need no name";
}

TEST_F(AgentsEditorTest, LinkedFilesAreCopiedAsTheirBytesNeverAsLinks) {
    const Profile hobby = addProfile(u"Hobby"_s);
    const QString dotfile = home() + u"/dotfiles/ship.md"_s;
    const QByteArray original = "---\ndescription: Ship it\n---\nRun the release.\n";
    writeFile(dotfile, original);
    testsupport::makeLink(dotfile, work.codeDir + u"/commands/ship.md"_s);
    testsupport::makeLink(dotfile, home() + u"/outside/linked.md"_s);
    // Checks that a copy stands on its own. Reading goes through a link, so equal bytes alone
    // would prove nothing; the link test and the write to the copy do. It leaves "edited copy" in
    // the file, so call it once per copy, after the operation under test.
    const auto expectOwnCopy = [&](const QString& copy) {
        SCOPED_TRACE(copy.toStdString());
        EXPECT_FALSE(QFileInfo(copy).isSymLink());
        EXPECT_EQ(readFile(copy), original);
        writeFile(copy, "edited copy");
        EXPECT_EQ(readFile(dotfile), original) << "editing the copy leaves the linked file alone";
    };

    AgentsEditor editor(work, SetupKind::commands, store);
    ASSERT_EQ(editor.selection(), work.codeDir + u"/commands/ship.md"_s);
    editor.duplicate();
    expectOwnCopy(work.codeDir + u"/commands/ship-2.md"_s);
    // duplicate() moved the selection to ship-2.md, which now holds the edited text, so the linked
    // original must be chosen again before copying.
    editor.select(work.codeDir + u"/commands/ship.md"_s);
    editor.copy({hobby});
    expectOwnCopy(hobby.codeDir + u"/commands/ship.md"_s);
    editor.importFiles({home() + u"/outside/linked.md"_s});
    expectOwnCopy(work.codeDir + u"/commands/linked.md"_s);

    const Profile spare = addProfile(u"Spare"_s);
    AgentsEditor pulling(spare, SetupKind::commands, store);
    pulling.pull(work);
    expectOwnCopy(spare.codeDir + u"/commands/ship.md"_s);
}

TEST_F(AgentsEditorTest, AFileThatIsNotUTF8IsNeverSavedOver) {
    const QByteArray latin1("---\nname: caf\xe9\ndescription: Caf\xe9 helper\n---\nBody in Latin-1.\n");
    // Named to come first in the list, so the editor opens it without a select() call.
    writeFile(agents + u"/aaa.md"_s, latin1);
    AgentsEditor editor(work, SetupKind::agents, store);
    ASSERT_EQ(editor.selection(), agents + u"/aaa.md"_s);
    EXPECT_TRUE(editor.unreadable());
    EXPECT_EQ(editor.warnings(), QStringList{u"“aaa.md” couldn't be read as UTF-8 text, so it is left as it is and "
                                             u"can't be saved over from here."_s});
    editor.setText(u"typed over it"_s);
    EXPECT_FALSE(editor.canSave());
    // save() refuses by itself and does not rely on callers asking canSave(). Writing would
    // replace bytes the editor could not decode with whatever text it was showing.
    EXPECT_FALSE(editor.save());
    EXPECT_EQ(editor.message(),
              u"Couldn't save: “aaa.md” couldn't be read when it was opened, so it was left as it is."_s);
    EXPECT_EQ(readFile(agents + u"/aaa.md"_s), latin1);

    editor.select(agents + u"/alpha.md"_s);
    editor.answerUnsaved(Answer::saveAndSwitch);
    EXPECT_EQ(readFile(agents + u"/aaa.md"_s), latin1) << "Save and Switch refuses too";
}

TEST_F(AgentsEditorTest, ALinkedFileInAFolderThatRefusesNewFilesNamesTheFolder) {
    const QString dotfiles = home() + u"/dotfiles"_s;
    writeFile(dotfiles + u"/aaa.md"_s, "---\nname: aaa\ndescription: d\n---\n");
    testsupport::makeLink(dotfiles + u"/aaa.md"_s, agents + u"/aaa.md"_s);
    // Mode 0555 leaves the folder readable but bars creating files in it. The agents folder stays
    // writable, so an error naming ~/dotfiles shows that saving follows the link and needs room
    // beside its target.
    files::setMode(dotfiles, 0555);
    // Root ignores permission bits, so without dropping privileges the save would succeed under a
    // root test run. A failed ASSERT returns from this lambda alone, so the mode is still restored
    // afterwards.
    testsupport::runUnprivileged([&] {
        AgentsEditor editor(work, SetupKind::agents, store);
        ASSERT_EQ(editor.selection(), agents + u"/aaa.md"_s);
        editor.setText(editor.text() + u"More."_s);
        EXPECT_FALSE(editor.save());
        ASSERT_TRUE(editor.message());
        EXPECT_TRUE(editor.message()->startsWith(u"Couldn't save: The folder “~/dotfiles” doesn't allow new files"_s))
            << editor.message()->toStdString();
    });
    files::setMode(dotfiles, 0755);
}

TEST(AgentsToolCount, CountsThePiecesBetweenCommasThatAreNotEmpty) {
    struct Case {
        QString tools;
        int count;
    };
    // Pieces are not trimmed: in " ,Read" the single space counts as a piece, which makes two.
    // "Read,,Grep," splits into four pieces, two of them empty, and also gives two.
    const QList<Case> cases{
        {u""_s, 0}, {u"Read"_s, 1}, {u"Read, Grep, Glob"_s, 3}, {u"Read,,Grep,"_s, 2}, {u" ,Read"_s, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toolCount(c.tools), c.count) << c.tools.toStdString();
}

TEST_F(AgentsEditorTest, CommandsHaveTheirOwnFolderAndNoun) {
    writeFile(work.codeDir + u"/commands/review.md"_s, "Review the diff.");
    AgentsEditor editor(work, SetupKind::commands, store);
    ASSERT_EQ(editor.items().size(), 1);
    // The file has no front matter, so the name shown comes from the file's stem. The three agents
    // of SetUp are absent because each kind lists its own folder.
    EXPECT_EQ(editor.items().first().name, u"review"_s);
    EXPECT_EQ(editor.noun(), u"command"_s);
}

} // namespace
