/*
 * Checks the actions that copy setup, plugins, extensions or sessions from one profile to another,
 * mostly by the notices they post to the fake engine and the files that arrive. Setup, plugin and
 * extension copies have posted their notice by the time the call returns. A sessions copy may end
 * later, so its test waits for the notice, and it is refused while another copy or the source
 * profile runs. After a sessions copy the target's sizes are measured again through a callback.
 */
#include "platform/file_ops.h"
#include "windows/main/profile_actions/copy_from_actions.h"

#include "data_fixture.h"
#include "fake_engine_access.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::writeFile;

namespace {

class CopyFromTest : public testsupport::DataFixture {
protected:
    CopyRunner runner{progress};
    ProfileData data{store, runner, clock};
    testsupport::FakeEngineAccess engine;
    // The profiles whose sizes were measured again, as the page would have them.
    QList<Profile> measured;
    // Records the profile and calls done at once, so no test depends on real measuring.
    CopyFromActions actions{store, data, progress, engine, [this](const Profile& profile, std::function<void()> done) {
                                measured.append(profile);
                                done();
                            }};
    Profile source = addProfile(u"Home"_s, u"home"_s);
    Profile target = addProfile(u"Work"_s, u"work"_s);

    // Waits up to 60 seconds while events are handled. It returns at once if an old notice is
    // still in the list, so clear the list before starting the copy. A timeout fails the test but
    // returns only from this helper.
    void waitForNotice() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !engine.notices.isEmpty(); }, 60000));
    }
};

TEST_F(CopyFromTest, TheMenusOfferEveryOtherProfileInTheStoresOrder) {
    const Profile third = addProfile(u"Third"_s, u"third"_s);
    QStringList names;
    for (const Profile& profile : actions.sources(target.id))
        names.append(profile.name);
    EXPECT_EQ(names, (QStringList{u"Home"_s, u"Third"_s}));

    // With the target as the only profile there is nothing to copy from.
    store.setProfiles({target});
    EXPECT_TRUE(actions.sources(target.id).isEmpty());
}

TEST_F(CopyFromTest, SetupCopiesCountTheirItemsInWords) {
    struct Case {
        QStringList items;
        QString notice;
    };
    const Case cases[] = {
        {{}, u"Copied 0 items from “Home”."_s},
        {{u"CLAUDE.md"_s}, u"Copied 1 item from “Home”."_s},
        {{u"agents/reviewer.md"_s, u"commands/ship.md"_s}, u"Copied 2 items from “Home”."_s},
    };
    for (const Case& c : cases) {
        // Both folders are emptied for each case. Otherwise CLAUDE.md from the second case would
        // still be in the source for the third, which expects exactly 2 items.
        files::tryRemoveItem(source.codeDir);
        files::tryRemoveItem(target.codeDir);
        for (const QString& item : c.items)
            writeFile(source.codeDir + u'/' + item, "from Home");
        engine.notices.clear();

        actions.copySetupFrom(source, target);

        EXPECT_EQ(engine.notices, QStringList{c.notice});
        for (const QString& item : c.items)
            EXPECT_EQ(testsupport::readFile(target.codeDir + u'/' + item), "from Home");
    }
}

TEST_F(CopyFromTest, PluginAndExtensionCopiesPostTheirOwnWords) {
    actions.copyPluginsFrom(source, target);
    actions.copyExtensionsFrom(source, target);
    EXPECT_EQ(engine.notices,
              (QStringList{u"“Home” has no plugins installed."_s, u"“Home” has no Desktop extensions."_s}));
}

TEST_F(CopyFromTest, ASessionsCopyIsRefusedWhileAnotherCopyOrTheSourceRuns) {
    struct Case {
        const char* what;
        bool copyRunning;
        bool sourceRuns;
        QString notice;
    };
    // The "both" case fixes the order of the checks: a running copy is reported before a running
    // source.
    const Case cases[] = {
        {"both", true, true, u"Another copy is still running."_s},
        {"a copy runs", true, false, u"Another copy is still running."_s},
        {"the source runs", false, true, u"Quit “Home” first so its sessions are copied completely."_s},
    };
    // There is a session to copy, so it is the refusal, not an empty source, that keeps the target
    // without a projects folder.
    writeFile(source.codeDir + u"/projects/a/1.jsonl"_s, "one");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.notices.clear();
        engine.running = c.sourceRuns ? QSet<QUuid>{source.id} : QSet<QUuid>{};
        if (c.copyRunning)
            progress.start(u"Duplicating “Other”"_s);

        actions.copySessionsFrom(source, target);

        EXPECT_EQ(engine.notices, QStringList{c.notice});
        // A refused copy must leave the title of the running one alone and must not start progress
        // of its own.
        EXPECT_EQ(progress.title(), c.copyRunning ? u"Duplicating “Other”"_s : QString());
        // Ends the copy that stood for another one, so the next case starts with none running.
        progress.finish();
    }
    EXPECT_FALSE(files::exists(target.codeDir + u"/projects"_s));
    EXPECT_TRUE(measured.isEmpty());
}

TEST_F(CopyFromTest, SessionsCopiedAreCountedAndTheSizesMeasuredAgain) {
    const QString shared = u". Claude Desktop shows a session only while the same Claude account is signed in on both "
                           u"profiles."_s;
    struct Case {
        QStringList files;
        QString notice;
    };
    // The cases build on each other, as no folder is emptied between them. In the second the
    // source holds three files but only the 2 new ones count, and in the third everything is
    // already in the target.
    const Case cases[] = {
        {{u"projects/a/1.jsonl"_s}, u"Copied 1 session file from “Home”"_s + shared},
        {{u"projects/a/2.jsonl"_s, u"history.jsonl"_s}, u"Copied 2 session files from “Home”"_s + shared},
        {{}, u"No new sessions to copy from “Home”."_s},
    };
    // The target's name changes meanwhile: the sizes are measured for the profile as the store has it.
    Profile renamed = target;
    renamed.name = u"Work renamed"_s;
    // The actions below are still given the old target, so the new name can reach measured only
    // through the store.
    store.update(renamed);
    for (const Case& c : cases) {
        for (const QString& file : c.files)
            writeFile(source.codeDir + u'/' + file, file.toUtf8());
        engine.notices.clear();
        measured.clear();

        actions.copySessionsFrom(source, target);
        waitForNotice();

        EXPECT_EQ(engine.notices, QStringList{c.notice});
        // The sizes are measured once per copy, even when there was nothing new to copy.
        ASSERT_EQ(measured.size(), 1);
        EXPECT_EQ(measured[0].name, u"Work renamed"_s);
        for (const QString& file : c.files)
            EXPECT_EQ(testsupport::readFile(target.codeDir + u'/' + file), file.toUtf8());
    }
}

} // namespace
