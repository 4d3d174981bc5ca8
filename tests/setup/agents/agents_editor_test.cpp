#include "setup/agents/agents_editor.h"

#include "platform/file_ops.h"

#include "setup_fixture.h"

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;
using testsupport::readFile;
using testsupport::writeFile;
using Answer = AgentsEditor::UnsavedAnswer;
using Outcome = AgentsEditor::SelectOutcome;

namespace {

class AgentsEditorTest : public testsupport::SetupFixture {
protected:
    Profile work = addProfile(u"Work"_s);
    QString agents = work.codeDir + u"/agents"_s;

    void SetUp() override {
        writeFile(agents + u"/reviewer.md"_s,
                  "---\nname: reviewer\ndescription: Reviews code\ntools: Read, Grep, Glob\n---\nbody r");
        writeFile(agents + u"/alpha.md"_s, "---\nname: alpha\ndescription: First\nmodel: opus\n---\nbody a");
        writeFile(agents + u"/nested/tester.md"_s, "---\nname: tester\ndescription: Runs tests\n---\nbody t");
    }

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
    EXPECT_EQ(editor.selection(), agents + u"/alpha.md"_s);
    EXPECT_EQ(editor.text(), u"---\nname: alpha\ndescription: First\nmodel: opus\n---\nbody a"_s);

    struct Case {
        QString query;
        QStringList shown;
    };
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
        EXPECT_EQ(editor.items().size(), 3);
        EXPECT_EQ(editor.selectedItem()->name, u"alpha"_s) << "a hidden row stays in the editor";
    }
}

TEST_F(AgentsEditorTest, TheUnsavedChangesQuestionHasThreeAnswers) {
    AgentsEditor editor(work, SetupKind::agents, store);
    const QString alpha = agents + u"/alpha.md"_s;
    const QString reviewer = agents + u"/reviewer.md"_s;

    EXPECT_EQ(editor.select(alpha), Outcome::unchanged);
    editor.setText(u"edited"_s);
    EXPECT_EQ(editor.select(alpha), Outcome::unchanged) << "the selected row asks nothing";

    EXPECT_EQ(editor.select(reviewer), Outcome::askUnsaved);
    EXPECT_EQ(editor.selection(), alpha);
    editor.answerUnsaved(Answer::keepEditing);
    EXPECT_EQ(editor.selection(), alpha);
    EXPECT_EQ(editor.text(), u"edited"_s);
    EXPECT_FALSE(editor.isAskingUnsaved());

    EXPECT_EQ(editor.select(reviewer), Outcome::askUnsaved);
    editor.answerUnsaved(Answer::discard);
    EXPECT_EQ(editor.selection(), reviewer);
    EXPECT_EQ(editor.text(), u"---\nname: reviewer\ndescription: Reviews code\ntools: Read, Grep, Glob\n---\nbody r"_s);
    EXPECT_EQ(readFile(alpha), "---\nname: alpha\ndescription: First\nmodel: opus\n---\nbody a");

    editor.setText(u"---\nname: reviewer\ndescription: Better\n---\n"_s);
    EXPECT_EQ(editor.select(std::nullopt), Outcome::askUnsaved);
    editor.answerUnsaved(Answer::saveAndSwitch);
    EXPECT_EQ(readFile(reviewer), "---\nname: reviewer\ndescription: Better\n---\n");
    EXPECT_EQ(editor.selection(), std::nullopt);
    EXPECT_EQ(editor.message(), u"Saved. Claude Code picks it up the next time a session starts."_s);
}

TEST_F(AgentsEditorTest, SaveAndSwitchStaysOnTheFileWhenTheSaveFails) {
    AgentsEditor editor(work, SetupKind::agents, store);
    const QString alpha = agents + u"/alpha.md"_s;
    editor.setText(u"precious edits"_s);
    // A folder where the file was: the write cannot replace it.
    files::removeItem(alpha);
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
    EXPECT_EQ(editor.items().size(), 3);

    editor.setText(u"dropped"_s);
    editor.createNew(u"  Code Helper "_s);
    const QString created = agents + u"/code-helper.md"_s;
    EXPECT_EQ(editor.selection(), created);
    EXPECT_EQ(editor.items().size(), 4);
    EXPECT_EQ(editor.text(), QString::fromUtf8(readFile(created)));
    EXPECT_FALSE(editor.isDirty());

    editor.duplicate();
    EXPECT_EQ(editor.selection(), agents + u"/code-helper-2.md"_s);
    EXPECT_EQ(readFile(agents + u"/code-helper-2.md"_s),
              readFile(created).replace("name: code-helper", "name: code-helper-2"));

    EXPECT_EQ(editor.trashTitle(), u"Move “code-helper-2” to the Trash?"_s);
    editor.trashSelected();
    EXPECT_FALSE(files::exists(agents + u"/code-helper-2.md"_s));
    EXPECT_EQ(editor.selection(), agents + u"/alpha.md"_s);
    while (editor.selectedItem())
        editor.trashSelected();
    EXPECT_TRUE(editor.items().isEmpty());
    EXPECT_EQ(editor.text(), u""_s);
}

TEST_F(AgentsEditorTest, EveryFileMadeHereCarriesANameOfItsOwn) {
    AgentsEditor editor(work, SetupKind::agents, store);
    editor.createNew(u"Helper"_s);
    editor.createNew(u"Helper"_s);
    EXPECT_TRUE(readFile(agents + u"/helper-2.md"_s).contains("\nname: helper-2\n"));

    writeFile(agents + u"/crlf.md"_s, "---\r\nname: crlf\r\ndescription: Kept\r\n---\r\nbody\r\n");
    editor.reload();
    editor.select(agents + u"/crlf.md"_s);
    editor.duplicate();
    EXPECT_EQ(readFile(agents + u"/crlf-2.md"_s), "---\r\nname: crlf-2\r\ndescription: Kept\r\n---\r\nbody\r\n")
        << "only the name changes";

    const Profile hobby = addProfile(u"Hobby"_s);
    editor.select(agents + u"/alpha.md"_s);
    editor.copy({hobby});
    editor.copy({hobby});
    EXPECT_EQ(readFile(hobby.codeDir + u"/agents/alpha.md"_s), readFile(agents + u"/alpha.md"_s));
    EXPECT_EQ(readFile(hobby.codeDir + u"/agents/alpha-2.md"_s),
              "---\nname: alpha-2\ndescription: First\nmodel: opus\n---\nbody a");
    EXPECT_TRUE(editor.sharedNames().isEmpty());

    // Files made elsewhere may still share a name: the list is told.
    writeFile(agents + u"/other.md"_s, "---\nname: alpha\n---\n");
    writeFile(agents + u"/blank.md"_s, "---\nname:\n---\n");
    writeFile(agents + u"/blank-too.md"_s, "---\nname:\n---\n");
    editor.reload();
    EXPECT_EQ(editor.sharedNames(), QSet<QString>{u"alpha"_s});
}

TEST_F(AgentsEditorTest, CopyGoesToEveryProfileItCanWriteAndNamesOnlyThose) {
    const Profile hobby = addProfile(u"Hobby"_s);
    Profile broken = addProfile(u"Broken"_s);
    writeFile(broken.codeDir, "a file where the folder should be");
    writeFile(hobby.codeDir + u"/agents/alpha.md"_s, "theirs");
    AgentsEditor editor(work, SetupKind::agents, store);

    editor.setText(u"unsaved"_s);
    editor.copy({hobby, broken});
    EXPECT_EQ(editor.message(), u"Copied “alpha” to Hobby. Existing files are never overwritten."_s);
    EXPECT_EQ(readFile(hobby.codeDir + u"/agents/alpha.md"_s), "theirs");
    EXPECT_EQ(readFile(hobby.codeDir + u"/agents/alpha-2.md"_s),
              "---\nname: alpha-2\ndescription: First\nmodel: opus\n---\nbody a")
        << "the file as stored, not the edits, named after its file";

    editor.copy({broken});
    EXPECT_EQ(editor.message(), u"Couldn't copy."_s);
}

TEST_F(AgentsEditorTest, OtherProfilesLeaveOutEveryProfileSharingTheFolder) {
    const Profile hobby = addProfile(u"Hobby"_s);
    Profile alias = addProfile(u"Alias"_s);
    testsupport::makeLink(work.codeDir, hobby.codeDir + u" link"_s);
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
    EXPECT_EQ(editor.message(), u"Pulled 2 agents from Hobby (1 already here, kept as they are)."_s);
    EXPECT_EQ(editor.items().size(), 5);

    writeFile(hobby.codeDir + u"/extra.md"_s, "x");
    editor.importFiles({hobby.codeDir + u"/extra.md"_s, hobby.codeDir + u"/missing.md"_s});
    EXPECT_EQ(editor.message(), u"Imported 1 agent."_s);
    editor.importFiles({});
    EXPECT_EQ(editor.message(), u"Imported 0 agents."_s);

    editor.setText(u"exported edits"_s);
    editor.exportTo(home() + u"/out file.md"_s);
    EXPECT_EQ(readFile(home() + u"/out file.md"_s), "exported edits");
    EXPECT_EQ(editor.message(), u"Exported to ~/out file.md."_s);
    editor.exportTo(home() + u"/typed bare"_s);
    EXPECT_EQ(readFile(home() + u"/typed bare.md"_s), "exported edits");
    EXPECT_FALSE(files::exists(home() + u"/typed bare"_s));
    EXPECT_EQ(editor.message(), u"Exported to ~/typed bare.md."_s);
    editor.setText(u"newer edits"_s);
    editor.exportTo(home() + u"/typed bare"_s);
    EXPECT_EQ(readFile(home() + u"/typed bare.md"_s), "exported edits") << "nobody was asked about replacing it";
    EXPECT_EQ(editor.message(), u"Couldn't export: “typed bare.md” already exists."_s);
    editor.exportTo(home() + u"/no such folder/out.md"_s);
    ASSERT_TRUE(editor.message().has_value());
    EXPECT_TRUE(editor.message()->startsWith(u"Couldn't export: "_s)) << editor.message()->toStdString();
}

TEST(AgentsToolCount, CountsThePiecesBetweenCommasThatAreNotEmpty) {
    struct Case {
        QString tools;
        int count;
    };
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
    EXPECT_EQ(editor.items().first().name, u"review"_s);
    EXPECT_EQ(editor.noun(), u"command"_s);
}

} // namespace
