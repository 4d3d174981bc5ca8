/*
 * Drives the editor behind a profile's settings.json and CLAUDE.md against real files in the
 * temporary home. An editor reads its file when it is made, holds the typed text beside the saved
 * text, and writes only on a save or on a copy to another profile. Tests therefore put files in
 * place first and create the editor after. The recurring rule is that nothing on disk is lost: a
 * replaced file leaves a backup, and what cannot be read or backed up is not overwritten.
 */
#include "setup/config/config_file_editor.h"

#include "platform/file_ops.h"
#include "profiles/profile_store.h"

#include "fake_clock.h"
#include "hook_recorder.h"
#include "test_home.h"
#include "unprivileged_run.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Each call makes a new id, so two profiles with the same folder are still different profiles; the
// folders themselves are not created.
Profile makeProfile(const QString& name, const QString& codeDir) {
    Profile profile;
    profile.id = QUuid::createUuid();
    profile.name = name;
    profile.codeDir = codeDir;
    profile.desktopDir = home() + u"/desktop "_s + name;
    return profile;
}

class ConfigFileEditorTest : public ::testing::Test {
protected:
    // The store takes the clock and the recorder's hooks, and members are built in the order they
    // are declared, so both must stay above it.
    testsupport::FakeClock clock{QDateTime(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC)};
    testsupport::HookRecorder recorder;
    ProfileStore store{home() + u"/data/profiles.json"_s, home() + u"/data/Profiles"_s, clock, recorder.hooks};
    // The store does not know this profile until a test passes it to setProfiles; the editor gets
    // it directly.
    Profile work = makeProfile(u"Work"_s, home() + u"/work code"_s);
    QString settingsPath = home() + u"/work code/settings.json"_s;

    // Makes a fresh editor on each call, from the state of the profile and the disk at that
    // moment. A test that changes the profile's folder or writes the file has to do so before
    // calling this.
    std::unique_ptr<ConfigFileEditor> editor(const ConfigFile& file = ConfigFile::settings()) {
        return std::make_unique<ConfigFileEditor>(work, file, store);
    }
};

TEST_F(ConfigFileEditorTest, TheTwoFilesLiveInTheCodeFolder) {
    EXPECT_EQ(ConfigFile::claudeMd().location(work), home() + u"/work code/CLAUDE.md"_s);
    EXPECT_EQ(ConfigFile::settings().location(work), settingsPath);
    EXPECT_FALSE(ConfigFile::claudeMd().isJSON);
    EXPECT_TRUE(ConfigFile::settings().isJSON);
    // The home folder is shortened to "~" for display only; the location above stays a full path.
    EXPECT_EQ(editor()->displayPath(), u"~/work code/settings.json"_s);
}

TEST_F(ConfigFileEditorTest, AMissingFileIsCreatedByTheFirstSave) {
    // A missing file is a normal start, with empty text and nothing to save, not an error.
    auto model = editor();
    EXPECT_FALSE(model->exists());
    EXPECT_EQ(model->text(), u""_s);
    EXPECT_FALSE(model->isDirty());
    EXPECT_FALSE(model->canSave());

    QSignalSpy dirty(model.get(), &ConfigFileEditor::dirtyChanged);
    QSignalSpy text(model.get(), &ConfigFileEditor::textChanged);
    model->setText(u"{\"model\": \"opus\"}"_s);
    // Setting the same text again must not signal, hence one signal for two calls.
    model->setText(u"{\"model\": \"opus\"}"_s);
    EXPECT_EQ(text.count(), 1);
    EXPECT_EQ(dirty.count(), 1);
    EXPECT_TRUE(model->canSave());

    model->save();
    EXPECT_EQ(readFile(settingsPath), "{\"model\": \"opus\"}");
    // There was no earlier file, so there is nothing to keep as a backup.
    EXPECT_FALSE(files::exists(settingsPath + u".quorvel-bak"_s));
    EXPECT_TRUE(model->exists());
    EXPECT_FALSE(model->isDirty());
    // The first change came with the edit that made the text dirty, the second with the save that
    // made it clean.
    EXPECT_EQ(dirty.count(), 2);
    EXPECT_EQ(model->message(), u"Saved. Applies the next time Claude Code starts in this profile."_s);
}

TEST_F(ConfigFileEditorTest, SavesTextExactlyAsTypedAndRevertsWithoutTouchingTheDisk) {
    // The keys are out of alphabetical order and the spacing is uneven below, so a save that went
    // through a JSON writer would show up as a difference.
    writeFile(settingsPath, "{\n  \"b\": 1,\n  \"a\": 2\n}\n");
    auto model = editor();
    EXPECT_TRUE(model->exists());
    EXPECT_EQ(model->saved(), u"{\n  \"b\": 1,\n  \"a\": 2\n}\n"_s);

    model->setText(u"{\"b\":1,   \"a\": 2, \"url\": \"https://x/y\"}"_s);
    model->save();
    EXPECT_EQ(readFile(settingsPath), "{\"b\":1,   \"a\": 2, \"url\": \"https://x/y\"}");
    // The backup holds the bytes from before the save, not the new text.
    EXPECT_EQ(readFile(settingsPath + u".quorvel-bak"_s), "{\n  \"b\": 1,\n  \"a\": 2\n}\n");

    // Reverting goes back to the last saved text, which is now the one from the save above and not
    // the one first loaded.
    model->setText(u"edited"_s);
    model->revert();
    EXPECT_EQ(model->text(), u"{\"b\":1,   \"a\": 2, \"url\": \"https://x/y\"}"_s);
    EXPECT_FALSE(model->isDirty());
    EXPECT_TRUE(model->message().has_value()) << "revert keeps the status line";

    // Text of only white space passes the JSON check and is written as it is, not trimmed to
    // nothing.
    model->setText(u"  \n\t"_s);
    model->save();
    EXPECT_EQ(readFile(settingsPath), "  \n\t");
}

TEST_F(ConfigFileEditorTest, OnlyJSONTextIsCheckedAndOnlyObjectsPass) {
    struct Case {
        QString text;
        bool valid;
    };
    // Blank text is allowed, but otherwise the top level must be one object: arrays, plain values,
    // trailing commas and a second object are all refused.
    const QList<Case> cases{
        {u""_s, true},
        {u" \n\t"_s, true},
        {u"{}"_s, true},
        {u"[1, 2]"_s, false},
        {u"{\"a\": {}}"_s, true},
        {u"3"_s, false},
        {u"\"text\""_s, false},
        {u"null"_s, false},
        {u"{"_s, false},
        {u"{\"a\": 1,}"_s, false},
        {u"{} {}"_s, false},
    };
    auto settings = editor();
    auto claudeMd = editor(ConfigFile::claudeMd());
    for (const Case& c : cases) {
        settings->setText(c.text);
        claudeMd->setText(c.text);
        EXPECT_EQ(!settings->validationError(), c.valid) << c.text.toStdString();
        // Valid text alone is not enough to save; it must also differ from what is saved.
        EXPECT_EQ(settings->canSave(), c.valid && settings->isDirty()) << c.text.toStdString();
        EXPECT_EQ(claudeMd->validationError(), std::nullopt);
    }
    // Correct JSON of the wrong shape gets its own message, while text that does not parse gets
    // the parser's reason after "Invalid JSON: ".
    settings->setText(u"[{\"model\": \"opus\"}]"_s);
    EXPECT_EQ(settings->validationError(),
              u"settings.json must be a JSON object, with the settings between { and }."_s);
    settings->setText(u"{"_s);
    EXPECT_TRUE(settings->validationError()->startsWith(u"Invalid JSON: "_s));
    QString loneSurrogate = u"{\"a\": \"x\"}"_s;
    // Index 7 is the "x" in the value. Half of a surrogate pair has no UTF-8 form, so this text
    // could not be written faithfully and has to be refused before it reaches the disk.
    loneSurrogate[7] = QChar(0xD800);
    settings->setText(loneSurrogate);
    EXPECT_EQ(settings->validationError(), u"Invalid JSON: Not valid text."_s);
}

TEST_F(ConfigFileEditorTest, AFileThatCannotBeReadIsNeverSavedOver) {
    // The byte E9 is "é" in Latin-1, but in UTF-8 it opens a longer sequence that the quote after
    // it breaks, so the file cannot be decoded.
    const QByteArray latin1("{\"name\": \"caf\xe9\"}\n");
    writeFile(settingsPath, latin1);
    auto model = editor();
    EXPECT_TRUE(model->exists());
    EXPECT_TRUE(model->unreadable());
    EXPECT_EQ(model->text(), u""_s);
    ASSERT_TRUE(model->message().has_value());
    EXPECT_TRUE(model->message()->contains(u"settings.json"_s));

    // This is valid JSON and an edit, so only the unreadable mark can be what forbids the save.
    model->setText(u"{}"_s);
    EXPECT_FALSE(model->canSave());
    // Saving is called although canSave is false, to show that save refuses by itself and does not
    // rely on a disabled button. The typed text stays dirty, so the user loses nothing.
    model->save();
    EXPECT_EQ(readFile(settingsPath), latin1);
    EXPECT_FALSE(files::exists(settingsPath + u".quorvel-bak"_s));
    EXPECT_TRUE(model->message()->startsWith(u"Couldn't save: "_s));
    EXPECT_TRUE(model->isDirty());

    // Once the file is mended outside, a reload clears the mark.
    writeFile(settingsPath, "{}");
    // Loading reads the disk again and also clears the earlier error message.
    model->load();
    EXPECT_FALSE(model->unreadable());
    EXPECT_EQ(model->message(), std::nullopt);
    EXPECT_EQ(model->text(), u"{}"_s);
}

TEST_F(ConfigFileEditorTest, AFileThatCannotBeReadIsNeverCopiedOverAnotherProfilesFile) {
    const QString targetFile = home() + u"/personal code/settings.json"_s;
    writeFile(settingsPath, "{\"name\": \"caf\xe9\"}");
    writeFile(targetFile, "{\"theirs\": true}");
    auto model = editor();
    ASSERT_TRUE(model->unreadable());

    // The text of an unreadable file is empty, so a copy that went ahead would replace the other
    // profile's settings with nothing.
    model->requestCopy(makeProfile(u"Personal"_s, home() + u"/personal code"_s));
    model->confirmCopy();
    EXPECT_EQ(readFile(targetFile), "{\"theirs\": true}");
    EXPECT_FALSE(files::exists(targetFile + u".quorvel-bak"_s));
    ASSERT_TRUE(model->message().has_value());
    EXPECT_TRUE(model->message()->startsWith(u"Couldn't copy: "_s)) << model->message()->toStdString();
}

TEST_F(ConfigFileEditorTest, AFolderInTheFilesPlaceCountsAsUnreadable) {
    testsupport::makeFolder(settingsPath);
    auto model = editor();
    // Something does stand at the path, so it exists; treating it as missing would offer a first
    // save that cannot work.
    EXPECT_TRUE(model->exists());
    EXPECT_TRUE(model->unreadable());
}

TEST_F(ConfigFileEditorTest, AFailedWriteLeavesTheEditorAsItWas) {
    writeFile(home() + u"/blocked"_s, "not a folder");
    // A folder cannot be made below a plain file, so the write fails. CLAUDE.md is used because
    // its text is not checked as JSON, which leaves the disk as the only cause.
    work.codeDir = home() + u"/blocked/code"_s;
    auto model = editor(ConfigFile::claudeMd());
    model->setText(u"notes"_s);
    model->save();
    ASSERT_TRUE(model->message().has_value());
    EXPECT_TRUE(model->message()->startsWith(u"Couldn't save: "_s)) << model->message()->toStdString();
    EXPECT_TRUE(model->isDirty());
    EXPECT_FALSE(model->exists());
}

TEST_F(ConfigFileEditorTest, OtherProfilesLeaveOutEveryProfileOfTheSameFolder) {
    // The folder must really exist for the link to lead to it.
    testsupport::makeFolder(home() + u"/work code"_s);
    testsupport::makeLink(home() + u"/work code"_s, home() + u"/link to work"_s);
    // Three spellings of one folder: with a tilde, through a link with a slash at the end, and
    // with "..". Copying to any of them would write the file onto itself, so folders are compared
    // after they are resolved, not as strings.
    const Profile viaTilde = makeProfile(u"Tilde"_s, u"~/work code"_s);
    const Profile viaLink = makeProfile(u"Link"_s, home() + u"/link to work/"_s);
    const Profile viaDots = makeProfile(u"Dots"_s, home() + u"/x/../work code"_s);
    const Profile personal = makeProfile(u"Personal"_s, home() + u"/personal code"_s);
    const Profile client = makeProfile(u"Client"_s, home() + u"/client code"_s);
    store.setProfiles({client, work, viaTilde, viaLink, viaDots, personal});

    auto model = editor();
    QList<QString> names;
    for (const Profile& profile : model->otherProfiles())
        names.append(profile.name);
    // The others keep the order of the store, where the client comes before the personal profile.
    EXPECT_EQ(names, (QList<QString>{u"Client"_s, u"Personal"_s}));

    QSignalSpy changed(model.get(), &ConfigFileEditor::otherProfilesChanged);
    // The editor follows the store while it is open and signals once when the list changes.
    store.setProfiles({work});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(model->otherProfiles().isEmpty());
}

// The question promised the target's current file is kept: a file whose backup cannot be made (the user may write
// it but not read it) is not replaced.
TEST_F(ConfigFileEditorTest, CopyRefusesAReplaceWhoseBackupCannotBeMade) {
    const Profile personal = makeProfile(u"Personal"_s, home() + u"/personal code"_s);
    const QString targetFile = home() + u"/personal code/settings.json"_s;
    writeFile(settingsPath, "{\"own\": true}");
    writeFile(targetFile, "{\"theirs\": true}");
    // Mode 0200 lets the owner write the file but not read it, so replacing it would work while
    // backing it up would not.
    files::setMode(targetFile, 0200);

    auto model = editor();
    // Root can read a file whatever its mode, so the copy has to run without those rights for the
    // backup to fail. The message comes back as UTF-8 bytes and is decoded below.
    const QByteArray message = testsupport::unprivilegedValue([&] {
        model->requestCopy(personal);
        model->confirmCopy();
        return model->message().value_or(QString()).toUtf8();
    });
    // Reading must be allowed again before the test can check that the content is unchanged.
    files::setMode(targetFile, 0600);
    EXPECT_EQ(QString::fromUtf8(message),
              u"Couldn't copy: “settings.json” couldn't be kept as "
              u"“settings.json.quorvel-bak” (Permission denied), so it was left unchanged."_s);
    EXPECT_EQ(readFile(targetFile), "{\"theirs\": true}");
    EXPECT_FALSE(files::exists(targetFile + u".quorvel-bak"_s));
}

// A profile's name may hold a line break or a tab; the question and the status line show it on one line.
TEST_F(ConfigFileEditorTest, TheTargetsNameShowsOnOneLine) {
    const Profile other = makeProfile(u"Line one\nLine\ttwo"_s, home() + u"/other code"_s);
    auto model = editor();
    model->requestCopy(other);
    EXPECT_EQ(model->replaceTitle(), u"Replace Line one Line two's settings.json?"_s);
    // The line break and the tab each became one space in the question, and the status line must
    // treat the name the same way.
    model->confirmCopy();
    EXPECT_EQ(model->message(), u"Copied to Line one Line two."_s);
}

TEST_F(ConfigFileEditorTest, CopyWritesTheTypedTextOverTheTargetsFileAfterAsking) {
    const Profile personal = makeProfile(u"Personal"_s, home() + u"/personal code"_s);
    const QString targetFile = home() + u"/personal code/settings.json"_s;
    writeFile(settingsPath, "{\"own\": true}");
    writeFile(targetFile, "{\"theirs\": true}");

    auto model = editor();
    // Copying takes the text as typed, without the JSON check that guards a save and without
    // saving it first.
    model->setText(u"{ not json"_s);
    QSignalSpy target(model.get(), &ConfigFileEditor::copyTargetChanged);
    model->requestCopy(personal);
    EXPECT_EQ(model->copyTarget(), personal);
    EXPECT_EQ(model->replaceTitle(), u"Replace Personal's settings.json?"_s);
    EXPECT_EQ(model->replaceMessage(),
              u"Their current file is kept next to it as “settings.json.quorvel-bak” the first time it is replaced."_s);

    // Requesting only sets the target and the question; until it is confirmed, nothing is written.
    model->cancelCopy();
    EXPECT_EQ(model->copyTarget(), std::nullopt);
    EXPECT_EQ(readFile(targetFile), "{\"theirs\": true}");

    model->requestCopy(personal);
    model->confirmCopy();
    EXPECT_EQ(model->copyTarget(), std::nullopt);
    // Two requests, one cancel and one confirm each change the target once, which makes four.
    EXPECT_EQ(target.count(), 4);
    EXPECT_EQ(readFile(targetFile), "{ not json");
    EXPECT_EQ(readFile(targetFile + u".quorvel-bak"_s), "{\"theirs\": true}");
    // The copy leaves the editor's own file alone, so the typed text is still unsaved.
    EXPECT_EQ(readFile(settingsPath), "{\"own\": true}");
    EXPECT_TRUE(model->isDirty());
    EXPECT_EQ(model->message(), u"Copied to Personal."_s);

    // A target without a Claude Code folder yet gets one, with a file only its owner can read.
    const Profile fresh = makeProfile(u"Fresh"_s, home() + u"/fresh/code"_s);
    // Calling copy directly writes at once, without the question.
    model->copy(fresh);
    EXPECT_EQ(readFile(home() + u"/fresh/code/settings.json"_s), "{ not json");
    EXPECT_EQ(files::mode(home() + u"/fresh/code/settings.json"_s), 0600u);

    writeFile(home() + u"/blocked"_s, "not a folder");
    // The target's folder would have to be made below a plain file; the failure ends up in the
    // message and is not thrown.
    model->copy(makeProfile(u"Blocked"_s, home() + u"/blocked/code"_s));
    EXPECT_TRUE(model->message()->startsWith(u"Couldn't copy: "_s));
}

} // namespace
