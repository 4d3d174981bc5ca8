/*
 * Runs an MCPEditor against real JSON files in a temporary home and compares what the editor
 * reports with what is on disk. The editor loads its file when it is constructed, so a test writes
 * the file first, then edits the draft and saves, removes or copies. Rewriting the file after
 * construction plays the part of Claude Code changing it while the pane is open. Files that can't
 * be parsed are compared byte by byte, to show that they are left alone.
 */
#include "setup/mcp/mcp_editor.h"

#include "platform/file_ops.h"
#include "setup/mcp/mcp_config.h"

#include "setup_fixture.h"
#include "unprivileged_run.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

QJsonObject stdioServer(const QString& command) {
    return QJsonObject{{u"command"_s, command}, {u"args"_s, QJsonArray{u"-y"_s}}};
}

// Text that doesn't parse gives an empty object here, so tests of damaged files compare the raw
// bytes from readFile instead.
QJsonObject fileRoot(const QString& path) {
    return QJsonDocument::fromJson(readFile(path)).object();
}

// The reference stays valid because all() returns one lasting list. A mistyped key throws, which
// fails the test at once.
const MCPPreset& preset(const QString& key) {
    for (const MCPPreset& candidate : MCPPreset::all())
        if (candidate.key == key)
            return candidate;
    throw std::logic_error("no such preset");
}

class MCPEditorTest : public testsupport::SetupFixture {
protected:
    // Members are initialised in this order: addProfile needs the store of the base class, and
    // codeFile needs the finished profile.
    Profile work = addProfile(u"Work"_s);
    QString codeFile = mcpConfigURL(work, MCPTarget::code);

    // Replaces the whole file. QJsonObject sorts its keys, so the order in which a test lists
    // servers doesn't reach the file.
    void writeServers(const QString& path, const QJsonObject& servers, const QJsonObject& rest = {}) {
        QJsonObject root = rest;
        root.insert(u"mcpServers"_s, servers);
        writeFile(path, QJsonDocument(root).toJson());
    }
};

TEST_F(MCPEditorTest, OpensOnTheFirstServerByNameIgnoringCase) {
    // No config file has been written for the profile yet, which has to read as an empty,
    // unchanged editor.
    MCPEditor empty(work, store);
    EXPECT_TRUE(empty.serverNames().isEmpty());
    EXPECT_EQ(empty.selection(), std::nullopt);
    EXPECT_FALSE(empty.isDirty());
    EXPECT_EQ(empty.displayPath(), u"~/Work code/.claude.json"_s);

    // By character code “Beta” would come first, as B is 66 and a is 97; only a comparison that
    // ignores case puts “alpha” on top.
    writeServers(codeFile, {{u"Beta"_s, stdioServer(u"b"_s)}, {u"alpha"_s, stdioServer(u"a"_s)}});
    MCPEditor editor(work, store);
    EXPECT_EQ(editor.serverNames(), (QStringList{u"alpha"_s, u"Beta"_s}));
    EXPECT_EQ(editor.selection(), u"alpha"_s);
    EXPECT_EQ(editor.name(), u"alpha"_s);
    EXPECT_EQ(editor.draft().command, u"a"_s);
    EXPECT_FALSE(editor.isDirty()) << "loading never makes a server look changed";
    EXPECT_FALSE(editor.canSave());

    editor.select(std::nullopt);
    EXPECT_EQ(editor.name(), u""_s);
    EXPECT_FALSE(editor.isDirty());
}

TEST_F(MCPEditorTest, NameAndDraftDecideWhetherTheServerCanBeSaved) {
    writeServers(codeFile, {{u"alpha"_s, stdioServer(u"a"_s)}, {u"beta"_s, stdioServer(u"b"_s)}});
    MCPEditor editor(work, store);

    struct Case {
        QString name;
        std::optional<QString> problem;
        bool canSave;
    };
    // The name is compared with the saved one as typed, so a trailing space already counts as a
    // change, while blanks alone count as no name. The last row types the saved name again and is
    // clean: the state is worked out by comparison and isn't a flag that stays set.
    const QList<Case> cases{
        {u"alpha "_s, std::nullopt, true},
        {u" \t "_s, u"Give the server a name."_s, false},
        {u"beta"_s, u"Another server is already called “beta”."_s, false},
        {u"Alpha"_s, std::nullopt, true},
        {u"alpha"_s, std::nullopt, false},
    };
    // One editor goes through all rows. The last one leaves the saved name in place, so the checks
    // after the loop depend on the draft alone.
    for (const Case& c : cases) {
        editor.setName(c.name);
        EXPECT_EQ(editor.nameProblem(), c.problem) << c.name.toStdString();
        EXPECT_EQ(editor.canSave(), c.canSave) << c.name.toStdString();
    }

    editor.updateDraft([](MCPDraft& draft) { draft.command = u"  \t"_s; });
    EXPECT_TRUE(editor.isDirty());
    EXPECT_FALSE(editor.canSave()) << "a command of blanks starts nothing";
    // The command still holds blanks here, so being able to save shows that only the field of the
    // current kind is checked.
    editor.updateDraft([](MCPDraft& draft) {
        draft.kind = MCPDraft::Kind::http;
        draft.url = u" "_s;
    });
    EXPECT_TRUE(editor.canSave()) << "the URL is not trimmed";
    // Reverting brings back the loaded draft, including the command overwritten two steps earlier.
    editor.revert();
    EXPECT_FALSE(editor.isDirty());
    EXPECT_EQ(editor.draft().command, u"a"_s);
}

TEST_F(MCPEditorTest, SavingARenameMovesTheServerAndKeepsTheRestOfTheFile) {
    writeServers(codeFile, {{u"alpha"_s, stdioServer(u"a"_s)}, {u"beta"_s, stdioServer(u"b"_s)}},
                 {{u"numStartups"_s, 7}});
    MCPEditor editor(work, store);
    // The trailing space must be gone from the key in the file, from the selection and from the
    // message.
    editor.setName(u"gamma "_s);
    // An argument row carries its text in the member after the id; the last member stays empty.
    editor.updateDraft([](MCPDraft& draft) { draft.args.append(MCPRow{QUuid::createUuid(), u"--verbose"_s, {}}); });
    editor.save();

    const QJsonObject root = fileRoot(codeFile);
    EXPECT_EQ(root.value(u"numStartups"_s).toInt(), 7);
    const QJsonObject servers = root.value(u"mcpServers"_s).toObject();
    // The old key goes in the same save that writes the new one, otherwise the server would be
    // listed twice.
    EXPECT_EQ(servers.keys(), (QStringList{u"beta"_s, u"gamma"_s}));
    EXPECT_EQ(servers.value(u"gamma"_s).toObject().value(u"args"_s).toArray(), (QJsonArray{u"-y"_s, u"--verbose"_s}));
    // The selection has to follow the rename, since “alpha” no longer exists.
    EXPECT_EQ(editor.selection(), u"gamma"_s);
    EXPECT_EQ(editor.name(), u"gamma"_s);
    EXPECT_FALSE(editor.isDirty());
    EXPECT_EQ(editor.message(), u"Saved “gamma”. Applies the next time Claude Code starts."_s);
}

TEST_F(MCPEditorTest, ServersClaudeCodeAddsWhileThePaneIsOpenSurviveSaveAndRemove) {
    writeServers(codeFile, {{u"alpha"_s, stdioServer(u"a"_s)}, {u"beta"_s, stdioServer(u"b"_s)}});
    MCPEditor editor(work, store);
    // The editor loaded only alpha and beta. If it saved that list as a whole, “added” would be
    // lost.
    writeServers(codeFile, {{u"alpha"_s, stdioServer(u"a"_s)},
                            {u"beta"_s, stdioServer(u"b"_s)},
                            {u"added"_s, stdioServer(u"by claude"_s)}});

    editor.setName(u"renamed"_s);
    editor.save();
    // Saving starts from the file as it is now and changes just the edited server: alpha becomes
    // renamed, added and beta stay.
    EXPECT_EQ(fileRoot(codeFile).value(u"mcpServers"_s).toObject().keys(),
              (QStringList{u"added"_s, u"beta"_s, u"renamed"_s}));
    EXPECT_EQ(editor.serverNames(), (QStringList{u"added"_s, u"beta"_s, u"renamed"_s})) << "the list shows the file";

    // A second outside write, after the save, checks that removal also goes by the current file
    // and not by the list from the last save.
    writeServers(codeFile, {{u"renamed"_s, stdioServer(u"a"_s)},
                            {u"beta"_s, stdioServer(u"b"_s)},
                            {u"added"_s, stdioServer(u"by claude"_s)},
                            {u"later"_s, stdioServer(u"l"_s)}});
    editor.removeSelected();
    EXPECT_EQ(fileRoot(codeFile).value(u"mcpServers"_s).toObject().keys(),
              (QStringList{u"added"_s, u"beta"_s, u"later"_s}));
}

// The clash arises after the editor has loaded, so it can only be found by looking at the file
// again during the save. A refused save must leave both the file and the edits as they were.
TEST_F(MCPEditorTest, ASaveNeverRemovesOrReplacesAServerClaudeCodeAddedMeanwhile) {
    const QJsonObject theirs = stdioServer(u"by claude"_s);
    struct Case {
        const char* what;
        bool preset;    // the editor holds the unsaved GitHub preset, else the saved server "alpha"
        QString rename; // the name typed before Save; empty keeps the key
        bool refused;
    };
    const QList<Case> cases{
        {"a preset renamed after its key appeared on disk", true, u"gh"_s, false},
        {"a preset whose key appeared on disk", true, QString(), true},
        {"a saved server renamed onto a key that appeared on disk", false, u"github"_s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeServers(codeFile, {{u"alpha"_s, stdioServer(u"a"_s)}});
        MCPEditor editor(work, store);
        // Added while “github” is still free, so the preset takes that key itself and not a
        // numbered one such as “filesystem-2”.
        if (c.preset)
            editor.addPreset(preset(u"github"_s));
        writeServers(codeFile, {{u"alpha"_s, stdioServer(u"a"_s)}, {u"github"_s, theirs}});
        // Taken after the outside write and before the save, so that even a rewrite with the same
        // content but other formatting would show.
        const QByteArray before = readFile(codeFile);
        if (!c.rename.isEmpty())
            editor.setName(c.rename);
        editor.save();

        if (c.refused) {
            EXPECT_EQ(readFile(codeFile), before);
            EXPECT_EQ(editor.message(), u"Couldn't save: Another server is already called “github”."_s);
            // The edits stay, so the user can choose another name and save again.
            EXPECT_TRUE(editor.isDirty());
            continue;
        }
        // Only the first row gets here: the preset is written as “gh” beside the outside server,
        // whose content must be unchanged.
        const QJsonObject servers = fileRoot(codeFile).value(u"mcpServers"_s).toObject();
        EXPECT_EQ(servers.value(u"github"_s).toObject(), theirs);
        EXPECT_EQ(servers.keys(), (QStringList{u"alpha"_s, u"gh"_s, u"github"_s}));
        EXPECT_FALSE(editor.isDirty());
    }
}

TEST_F(MCPEditorTest, AFailedSaveKeepsTheEditsAndTheFile) {
    writeFile(codeFile, "{ not json");
    MCPEditor editor(work, store);
    editor.addPreset(preset(u"memory"_s));
    editor.save();
    ASSERT_TRUE(editor.message().has_value());
    EXPECT_TRUE(editor.message()->startsWith(u"Couldn't save: "_s)) << editor.message()->toStdString();
    EXPECT_TRUE(editor.isDirty());
    // The preset still counts as unsaved after the failure, so it isn't mistaken for a server in
    // the file.
    EXPECT_EQ(editor.unsavedServer(), u"memory"_s);
    EXPECT_EQ(readFile(codeFile), "{ not json");
}

// A file that cannot be read lists no servers, and says why as soon as it is shown, until it can be read again.
TEST_F(MCPEditorTest, AFileThatCannotBeReadSaysSoOnLoad) {
    writeFile(codeFile, "{ not json");
    MCPEditor editor(work, store);
    EXPECT_TRUE(editor.serverNames().isEmpty());
    EXPECT_EQ(editor.message(),
              u"“.claude.json” couldn't be read as a JSON object, so it is left as it is and can't be saved over from "
              u"here."_s);

    // Once the file parses again, a reload must list its servers and also clear the old message.
    writeServers(codeFile, {{u"alpha"_s, stdioServer(u"a"_s)}});
    editor.reload();
    EXPECT_EQ(editor.serverNames(), QStringList{u"alpha"_s});
    EXPECT_EQ(editor.message(), std::nullopt);

    // Mode 0200 leaves the owner only the write bit, so reading is denied. Root isn't held back by
    // mode bits, hence the run without privileges. A new editor is built inside it because the
    // file is read on construction.
    files::setMode(codeFile, 0200);
    const QByteArray unreadable = testsupport::unprivilegedValue([&] {
        MCPEditor shown(work, store);
        return shown.message().value_or(QString()).toUtf8();
    });
    // Readable again before the check, so the mode lasts no longer than the step that needs it.
    files::setMode(codeFile, 0600);
    EXPECT_EQ(QString::fromUtf8(unreadable),
              u"“.claude.json” couldn't be read (Permission denied), so it is left as it is and can't be saved over "
              u"from here."_s);
}

TEST_F(MCPEditorTest, APresetIsAnUnsavedDraftUntilSaveWritesIt) {
    writeServers(codeFile, {{u"alpha"_s, stdioServer(u"a"_s)}});
    const QByteArray before = readFile(codeFile);
    MCPEditor editor(work, store);

    editor.addPreset(preset(u"command"_s));
    EXPECT_EQ(readFile(codeFile), before) << "nothing the user has not saved reaches the file";
    EXPECT_EQ(editor.selection(), u"command"_s);
    // listedNames includes the unsaved preset, while serverNames holds only what the file
    // contains.
    EXPECT_EQ(editor.listedNames(), (QStringList{u"alpha"_s, u"command"_s}));
    EXPECT_EQ(editor.serverNames(), (QStringList{u"alpha"_s}));
    EXPECT_EQ(editor.draft().command, u"npx"_s);
    EXPECT_TRUE(editor.isDirty());
    EXPECT_TRUE(editor.canSave());
    EXPECT_FALSE(editor.canCopy());

    // Leaving it drops it, as any unsaved change.
    editor.select(u"alpha"_s);
    EXPECT_EQ(editor.listedNames(), (QStringList{u"alpha"_s}));
    EXPECT_EQ(readFile(codeFile), before);

    editor.addPreset(preset(u"filesystem"_s));
    EXPECT_EQ(editor.message(), u"Added “filesystem”, not saved yet. Replace the last argument with the folder to "
                                u"allow. Then Save to write it."_s);
    editor.save();
    EXPECT_TRUE(fileRoot(codeFile).value(u"mcpServers"_s).toObject().contains(u"filesystem"_s));
    EXPECT_FALSE(editor.isDirty());
    EXPECT_EQ(editor.unsavedServer(), std::nullopt);

    // The key is now taken by the saved server, so the second preset gets the suffix “-2”.
    editor.addPreset(preset(u"filesystem"_s));
    EXPECT_EQ(editor.selection(), u"filesystem-2"_s);
    editor.removeSelected();
    EXPECT_EQ(fileRoot(codeFile).value(u"mcpServers"_s).toObject().keys(), (QStringList{u"alpha"_s, u"filesystem"_s}))
        << "removing an unsaved preset writes nothing";
    editor.addPreset(preset(u"playwright"_s));
    EXPECT_EQ(editor.message(), u"Added “playwright”, not saved yet. Review the details, then Save to write it."_s);
}

// A server's key and a profile's name may hold line breaks or tabs; the questions and the status line show each on one
// line, with a space for each.
TEST_F(MCPEditorTest, NamesInQuestionsAndTheStatusLineShowOnOneLine) {
    // The fixture names the profile's folders after it too, so the copy below writes to a path
    // with a line break and a tab in it.
    const Profile other = addProfile(u"Hobby\nline\ttwo"_s);
    writeServers(codeFile, {{u"line\none"_s, stdioServer(u"s"_s)}});
    MCPEditor editor(work, store);
    // The selection keeps the key exactly as stored, since it has to match the file; only
    // displayed text is flattened.
    ASSERT_EQ(editor.selection(), u"line\none"_s);
    editor.requestCopy({other});
    EXPECT_EQ(editor.copyTitle(), u"Copy “line one” to Hobby line two?"_s);
    editor.performCopy();
    EXPECT_EQ(editor.message(), u"Copied “line one” to Hobby line two."_s);
    EXPECT_EQ(editor.removeTitle(), u"Remove “line one” from Claude Code?"_s);
    editor.removeSelected();
    EXPECT_EQ(editor.message(), u"Removed “line one”."_s);
}

TEST_F(MCPEditorTest, RemovingTheOnlyServerLeavesNothingSelected) {
    writeServers(codeFile, {{u"solo"_s, stdioServer(u"s"_s)}});
    MCPEditor editor(work, store);
    EXPECT_EQ(editor.removeTitle(), u"Remove “solo” from Claude Code?"_s);
    editor.removeSelected();
    EXPECT_EQ(editor.selection(), std::nullopt);
    EXPECT_TRUE(fileRoot(codeFile).value(u"mcpServers"_s).toObject().isEmpty());
    // Removal rewrites the file, and a backup must then exist beside it.
    EXPECT_TRUE(files::exists(codeFile + u".quorvel-bak"_s));
    EXPECT_EQ(editor.message(), u"Removed “solo”."_s);
}

TEST_F(MCPEditorTest, CopyReachesEveryProfileItCanWriteAndNamesOnlyThose) {
    const Profile hobby = addProfile(u"Hobby"_s);
    const Profile broken = addProfile(u"Broken"_s);
    // Hobby already has an “alpha” with another command. The copy must replace that one and keep
    // both “other” and the unrelated “theme”.
    writeServers(mcpConfigURL(hobby, MCPTarget::code),
                 {{u"alpha"_s, stdioServer(u"old"_s)}, {u"other"_s, stdioServer(u"o"_s)}}, {{u"theme"_s, u"dark"_s}});
    writeFile(mcpConfigURL(broken, MCPTarget::code), "not a JSON object");
    writeServers(codeFile, {{u"alpha"_s, stdioServer(u"a"_s)}});
    MCPEditor editor(work, store);

    // Three profiles exist; the editor's own is left out.
    ASSERT_EQ(editor.otherProfiles().size(), 2);
    EXPECT_TRUE(editor.canCopy());
    editor.setName(u"alpha2"_s);
    EXPECT_FALSE(editor.canCopy()) << "unsaved edits are never copied";
    // Needed before the request, since a changed draft blocks copying.
    editor.revert();

    // Copying takes two steps: the request holds the target profiles and supplies the question,
    // then performCopy writes to them and clears the request.
    editor.requestCopy(editor.otherProfiles());
    EXPECT_EQ(editor.copyTitle(), u"Copy “alpha” to Hobby, Broken?"_s);
    editor.performCopy();
    // Broken was asked for but couldn't be written, so it is missing here, and its failure doesn't
    // stop the copy to Hobby.
    EXPECT_EQ(editor.message(), u"Copied “alpha” to Hobby."_s);
    EXPECT_EQ(editor.copyRequest(), std::nullopt);
    const QJsonObject root = fileRoot(mcpConfigURL(hobby, MCPTarget::code));
    EXPECT_EQ(root.value(u"theme"_s).toString(), u"dark"_s);
    EXPECT_EQ(root.value(u"mcpServers"_s).toObject().value(u"alpha"_s).toObject().value(u"command"_s).toString(),
              u"a"_s);
    EXPECT_TRUE(root.value(u"mcpServers"_s).toObject().contains(u"other"_s));
    EXPECT_EQ(readFile(mcpConfigURL(broken, MCPTarget::code)), "not a JSON object");

    // With no profile reached there is nothing to name, so the message is a plain failure.
    editor.requestCopy({broken});
    editor.performCopy();
    EXPECT_EQ(editor.message(), u"Couldn't copy."_s);
}

TEST_F(MCPEditorTest, ValuesAreMaskedByTheirNameUnlessRevealed) {
    MCPEditor editor(work, store);
    using List = MCPEditor::RowList;
    struct Case {
        List list;
        QString name;
        bool masked;
    };
    // Case doesn't matter for the name. An argument stays readable even when its text contains
    // “token”.
    const QList<Case> cases{
        {List::env, u"API_KEY"_s, true},           {List::env, u"Github_Token"_s, true},
        {List::headers, u"Authorization"_s, true}, {List::env, u"PORT"_s, false},
        {List::args, u"--token"_s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor.masks(c.list, c.name), c.masked) << c.name.toStdString();
    // Revealing overrides the name check for every row of the table.
    editor.setReveal(true);
    for (const Case& c : cases)
        EXPECT_FALSE(editor.masks(c.list, c.name)) << c.name.toStdString();
}

TEST_F(MCPEditorTest, RowsAreRemovedByIdentityAndRawJSONFollowsTheDraft) {
    writeServers(codeFile, {{u"alpha"_s, stdioServer(u"a"_s)}});
    MCPEditor editor(work, store);
    editor.addRow(MCPEditor::RowList::env);
    editor.addRow(MCPEditor::RowList::env);
    // Neither row was given a name, so the id is what tells them apart.
    const QUuid second = editor.draft().env.at(1).id;
    editor.removeRow(MCPEditor::RowList::env, second);
    ASSERT_EQ(editor.draft().env.size(), 1);
    EXPECT_NE(editor.draft().env.first().id, second);

    editor.updateDraft([](MCPDraft& draft) { draft.command = u"uvx"_s; });
    EXPECT_TRUE(editor.rawText().contains(u"\"uvx\""_s));

    struct Case {
        QString raw;
        bool accepted;
        // Unset where the wording isn't compared, as for a parse error; whether there is an error
        // at all is checked through accepted.
        std::optional<QString> error;
    };
    const QList<Case> cases{
        {u"[1]"_s, false, u"A server must be a JSON object."_s},
        {u"{\"command\": \"x\""_s, false, std::nullopt},
        {u"{\"type\": \"streamable-http\", \"url\": \"https://h/mcp\", \"timeout\": 5}"_s, true, std::nullopt},
    };
    // The accepted text comes last, so the checks after the loop see the draft it produced.
    for (const Case& c : cases) {
        editor.setRawText(c.raw);
        editor.applyRawJSON();
        EXPECT_EQ(!editor.rawError(), c.accepted) << c.raw.toStdString();
        if (c.error) {
            EXPECT_EQ(editor.rawError(), c.error);
        }
    }
    EXPECT_EQ(editor.draft().kind, MCPDraft::Kind::http);
    // The type “streamable-http” is read as the http kind and written back under the shorter name.
    EXPECT_TRUE(editor.rawText().contains(u"\"type\": \"http\""_s)) << editor.rawText().toStdString();
    EXPECT_EQ(editor.name(), u"alpha"_s);
    editor.save();
    // The raw text is the only place where timeout was entered, and it must still reach the file.
    EXPECT_EQ(fileRoot(codeFile).value(u"mcpServers"_s).toObject().value(u"alpha"_s).toObject().value(u"timeout"_s),
              QJsonValue(5));
}

TEST_F(MCPEditorTest, EachTargetShowsItsOwnFile) {
    writeServers(codeFile, {{u"code-one"_s, stdioServer(u"a"_s)}});
    writeServers(mcpConfigURL(work, MCPTarget::desktop),
                 {{u"desk-b"_s, stdioServer(u"b"_s)}, {u"desk-a"_s, stdioServer(u"c"_s)}});
    MCPEditor editor(work, store);
    EXPECT_EQ(editor.kindChoices().size(), 3);
    EXPECT_EQ(MCPPreset::offeredFor(MCPTarget::code).size(), 9);
    EXPECT_EQ(MCPPreset::offeredFor(MCPTarget::desktop).size(), 7) << "Claude Desktop starts commands only";
    editor.setTarget(MCPTarget::desktop);
    // Switching the target loads the other file and again selects the first server by name, though
    // “desk-b” was listed first.
    EXPECT_EQ(editor.selection(), u"desk-a"_s);
    EXPECT_EQ(editor.kindChoices(), (QList<MCPDraft::Kind>{MCPDraft::Kind::stdio}));
    // The first 44 characters end one letter after the app's name, which leaves the rest of the
    // wording open.
    EXPECT_EQ(editor.footer().left(44), u"Changes apply the next time Claude Desktop s"_s);
    editor.setTarget(MCPTarget::code);
    EXPECT_EQ(editor.selection(), u"code-one"_s);
}

} // namespace
