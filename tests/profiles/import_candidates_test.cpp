/*
 * Checks which folders are offered for import as profiles, first as found on disk and then as
 * filtered by a store. A folder must hold a marker entry to count as Claude data; discovery pairs
 * it with a code folder and sorts the results. The store then drops those its profiles already use
 * and those dismissed. The static discovery knows nothing of the store, so tests call both and
 * compare the two lists.
 */
#include "profiles/app_paths.h"
#include "profiles/profile_store.h"

#include "fake_clock.h"
#include "hook_recorder.h"
#include "test_home.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;
using testsupport::makeFolder;
using testsupport::writeFile;

namespace {

void markAsClaudeData(const QString& folder, const QString& marker = u"Cookies"_s) {
    writeFile(folder + u'/' + marker);
}

// Members are initialised in the order declared: the paths build on support, and store is
// constructed from clock and recorder.hooks, so these must stay above it.
class ImportCandidatesTest : public ::testing::Test {
protected:
    const QString support = home() + u"/Library/Application Support"_s;
    const QString defaultDesktop = support + u"/Claude"_s;
    const QString defaultCode = home() + u"/.claude"_s;
    testsupport::FakeClock clock{QDateTime(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC)};
    testsupport::HookRecorder recorder;
    ProfileStore store{support + u"/Quorvel/profiles.json"_s, support + u"/Quorvel/Profiles"_s, clock, recorder.hooks};

    void addProfile(const QString& desktopDir, const QString& codeDir) {
        Profile profile;
        profile.id = QUuid::createUuid();
        profile.name = u"P"_s;
        profile.desktopDir = desktopDir;
        profile.codeDir = codeDir;
        // setProfiles takes the whole list, so the new profile is appended to the present ones.
        // Its fresh id keeps it distinct from others, which share the name "P".
        store.setProfiles(store.profiles() << profile);
    }

    // Keeps the order of the candidates, so comparing names checks the sorting too.
    static QStringList names(const QList<ImportCandidate>& candidates) {
        QStringList result;
        for (const ImportCandidate& candidate : candidates)
            result << candidate.name;
        return result;
    }
};

TEST_F(ImportCandidatesTest, NothingIsFoundWithoutClaudeData) {
    // Both folders have names that discovery looks for, but without a marker inside neither is
    // offered.
    makeFolder(defaultDesktop);
    makeFolder(support + u"/Claude-Empty"_s);
    EXPECT_TRUE(ProfileStore::discoverImportCandidates().isEmpty());
    EXPECT_TRUE(store.importCandidates().isEmpty());
}

TEST_F(ImportCandidatesTest, AnyOfTheMarkersOfAnyKindMakesADataFolder) {
    for (const QString& marker : {u"Local State"_s, u"Preferences"_s, u"Cookies"_s, u"config.json"_s}) {
        const QString folder = makeFolder(home() + u"/data "_s + marker);
        EXPECT_FALSE(ProfileStore::isClaudeDataFolder(folder)) << qPrintable(marker);
        // The marker is made as a folder here, while markAsClaudeData writes a file: only its
        // presence counts.
        makeFolder(folder + u'/' + marker);
        EXPECT_TRUE(ProfileStore::isClaudeDataFolder(folder)) << qPrintable(marker);
    }
    writeFile(home() + u"/plain file"_s);
    EXPECT_FALSE(ProfileStore::isClaudeDataFolder(home() + u"/plain file"_s));
    EXPECT_FALSE(ProfileStore::isClaudeDataFolder(home() + u"/missing"_s));
}

TEST_F(ImportCandidatesTest, CandidatesComeInCodePointOrderWithTheirOwnCodeFolders) {
    markAsClaudeData(defaultDesktop, u"config.json"_s);
    for (const QString& name : {u"Claude-Work"_s, u"Claude-beta"_s, u"Claude-B"_s, u"Claude-"_s, u"Claude-Work-3p"_s,
                                u"claude-work"_s, u"Claude-😀"_s, u"Claude-\uFFFD"_s})
        markAsClaudeData(support + u'/' + name);
    // A folder without a marker and a plain file both match the name pattern and must be left out.
    makeFolder(support + u"/Claude-Unused"_s);
    writeFile(support + u"/Claude-Notes"_s);
    // The code folder is looked up by the lowercased suffix: Claude-B pairs with .claude-b.
    // Claude-beta has no such folder and falls back to .claude.
    makeFolder(home() + u"/.claude-work"_s);
    makeFolder(home() + u"/.claude-"_s);
    makeFolder(home() + u"/.claude-b"_s);

    // Default leads whatever the other names are. The last two show code point order: U+FFFD comes
    // before U+1F600, while comparing UTF-16 units would put the emoji first, since its leading
    // unit is 0xD83D. Claude-Work-3p is not listed, nor is claude-work as an item of its own.
    const QList<ImportCandidate> expected{
        {u"Default"_s, defaultDesktop, defaultCode},
        {u""_s, support + u"/Claude-"_s, home() + u"/.claude-"_s},
        {u"B"_s, support + u"/Claude-B"_s, home() + u"/.claude-b"_s},
        {u"Work"_s, support + u"/Claude-Work"_s, home() + u"/.claude-work"_s},
        {u"beta"_s, support + u"/Claude-beta"_s, defaultCode},
        {u"\uFFFD"_s, support + u"/Claude-\uFFFD"_s, defaultCode},
        {u"😀"_s, support + u"/Claude-😀"_s, defaultCode},
    };
    EXPECT_EQ(ProfileStore::discoverImportCandidates(), expected);
    EXPECT_EQ(store.importCandidates(), expected);
}

TEST_F(ImportCandidatesTest, SuggestionsLeaveOutFoldersInUseAndDismissedOnes) {
    markAsClaudeData(defaultDesktop);
    for (const QString& name : {u"Claude-Linked"_s, u"Claude-Copied"_s, u"Claude-Dismissed"_s, u"Claude-Shared"_s})
        markAsClaudeData(support + u'/' + name);
    makeFolder(home() + u"/.claude-shared"_s);
    testsupport::makeLink(support + u"/Claude-Linked"_s, home() + u"/link to linked"_s);

    // The default folder written with "~", one reached through a link, one only copied into a profile of its own,
    // and one whose Code folder alone a profile shares.
    addProfile(u"~/Library/Application Support/Claude"_s, home() + u"/p1/code"_s);
    addProfile(home() + u"/link to linked/"_s, home() + u"/p2/code"_s);
    addProfile(home() + u"/p3/desktop"_s, home() + u"/p3/code"_s);
    addProfile(home() + u"/p4/desktop"_s, home() + u"/.claude-shared"_s);
    // Dismissed paths are not expanded from "~" as a profile's desktopDir is, so the second entry
    // does not hide Claude-Copied.
    store.setDismissedImports({support + u"/Claude-Dismissed"_s, u"~/Library/Application Support/Claude-Copied"_s});

    // Default and Linked are in use and Dismissed is hidden. Sharing only a code folder does not
    // put Claude-Shared in use.
    EXPECT_EQ(names(store.importCandidates()), (QStringList{u"Copied"_s, u"Shared"_s}));
    EXPECT_EQ(names(ProfileStore::discoverImportCandidates()),
              (QStringList{u"Default"_s, u"Copied"_s, u"Dismissed"_s, u"Linked"_s, u"Shared"_s}));

    store.setProfiles({});
    store.setDismissedImports({defaultDesktop});
    // With no profiles left Linked returns, and the new dismissal list replaces the old one:
    // Dismissed is back and Default goes.
    EXPECT_EQ(names(store.importCandidates()), (QStringList{u"Copied"_s, u"Dismissed"_s, u"Linked"_s, u"Shared"_s}));
}

} // namespace
