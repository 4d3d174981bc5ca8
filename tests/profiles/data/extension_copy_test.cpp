/*
 * Checks copyExtensions, which copies the Desktop extensions of one profile to another and answers
 * with a message for the user, on failure as well as on success. Three things travel, each with
 * its own rule: the extension folders are added where the target lacks them, the list of
 * installations must not exist yet, and the blocklist is copied only if the target has none. The
 * tests compare the messages and then read the target's files, to see that its own data survived
 * and that a failed copy left no extension behind.
 */
#include "platform/file_ops.h"
#include "profiles/data/extension_copy.h"
#include "profiles/profile.h"

#include "data_fixture.h"
#include "test_home.h"
#include "unprivileged_run.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;
using testsupport::profileIn;

namespace {

// Writes the three parts a copy deals with. The blocklist names its owner, so a test can tell
// whose version ended up in the target.
void installExtensions(const Profile& profile) {
    testsupport::writeFile(profile.desktopDir + u"/Claude Extensions/ext-1/manifest.json"_s, "{}");
    testsupport::writeFile(profile.desktopDir + u"/extensions-installations.json"_s, "{\"ext-1\": {}}");
    testsupport::writeFile(profile.desktopDir + u"/extensions-blocklist.json"_s, "[\"source\"]");
}

TEST(CopyExtensions, CopiesTheExtensionsAndTheirListIntoATargetWithoutAny) {
    const Profile source = profileIn(u"source"_s);
    const Profile target = profileIn(u"target"_s);
    installExtensions(source);
    // A blocklist is kept by any Desktop folder that ran once; the target's own serves as well.
    testsupport::writeFile(target.desktopDir + u"/extensions-blocklist.json"_s, "[\"target\"]");

    EXPECT_EQ(copyExtensions(source, target),
              u"Copied Desktop extensions to “target”. Their settings and keys were not "
              u"copied; re-enter them there."_s);
    EXPECT_EQ(testsupport::readFile(target.desktopDir + u"/Claude Extensions/ext-1/manifest.json"_s), "{}");
    EXPECT_EQ(testsupport::readFile(target.desktopDir + u"/extensions-installations.json"_s), "{\"ext-1\": {}}");
    // The target's own blocklist neither stops the copy nor gets replaced.
    EXPECT_EQ(testsupport::readFile(target.desktopDir + u"/extensions-blocklist.json"_s), "[\"target\"]");
}

TEST(CopyExtensions, RefusesWithItsMessagesAndTouchesNothing) {
    const Profile source = profileIn(u"source"_s);
    installExtensions(source);
    const Profile owner = profileIn(u"owner"_s);
    // A list alone, even an empty one, makes this profile count as having extensions.
    testsupport::writeFile(owner.desktopDir + u"/extensions-installations.json"_s, "{}");
    const Profile folderOnly = profileIn(u"folder-only"_s);
    // The reverse case: an extension folder without a list counts as having none.
    testsupport::writeFile(folderOnly.desktopDir + u"/Claude Extensions/x/manifest.json"_s, "{}");

    // Both reasons to refuse apply here, since owner could not be a target either; the message
    // shows that the source is checked first.
    EXPECT_EQ(copyExtensions(folderOnly, owner), u"“folder-only” has no Desktop extensions."_s);
    EXPECT_EQ(copyExtensions(source, owner), u"“owner” already has Desktop extensions. Nothing was overwritten."_s);
    EXPECT_EQ(testsupport::readFile(owner.desktopDir + u"/extensions-installations.json"_s), "{}");
    // The refusal comes before any extension is copied, so not even the folder appears.
    EXPECT_FALSE(files::exists(owner.desktopDir + u"/Claude Extensions"_s));
}

// Claude makes an empty extensions folder on its first start: the extensions go into it, beside whatever it holds,
// and one the target has already keeps its own files.
TEST(CopyExtensions, AnExtensionsFolderTheTargetHasGetsTheExtensionsItLacks) {
    const Profile source = profileIn(u"source"_s);
    installExtensions(source);
    // ext-2 differs between source and leftovers, so the text of its manifest shows which one was
    // kept.
    testsupport::writeFile(source.desktopDir + u"/Claude Extensions/ext-2/manifest.json"_s, "source ext-2");
    const Profile empty = profileIn(u"empty"_s);
    testsupport::makeFolder(empty.desktopDir + u"/Claude Extensions"_s);
    const Profile leftovers = profileIn(u"leftovers"_s);
    testsupport::writeFile(leftovers.desktopDir + u"/Claude Extensions/other/manifest.json"_s, "other");
    testsupport::writeFile(leftovers.desktopDir + u"/Claude Extensions/ext-2/manifest.json"_s, "own ext-2");

    // Both targets lack a list, so both are accepted and end with the source's list and blocklist,
    // whatever their extensions folder held.
    for (const Profile& target : {empty, leftovers}) {
        EXPECT_EQ(copyExtensions(source, target), u"Copied Desktop extensions to “"_s + target.name +
                                                      u"”. Their settings and keys were not copied; re-enter them "
                                                      u"there."_s);
        EXPECT_EQ(testsupport::readFile(target.desktopDir + u"/Claude Extensions/ext-1/manifest.json"_s), "{}");
        EXPECT_EQ(testsupport::readFile(target.desktopDir + u"/extensions-installations.json"_s), "{\"ext-1\": {}}");
        EXPECT_EQ(testsupport::readFile(target.desktopDir + u"/extensions-blocklist.json"_s), "[\"source\"]");
    }
    EXPECT_EQ(testsupport::readFile(empty.desktopDir + u"/Claude Extensions/ext-2/manifest.json"_s), "source ext-2");
    // The unit of copying is a whole extension: ext-1 was added, while ext-2 was already there and
    // keeps its manifest.
    EXPECT_EQ(testsupport::readFile(leftovers.desktopDir + u"/Claude Extensions/ext-2/manifest.json"_s), "own ext-2");
    EXPECT_EQ(testsupport::readFile(leftovers.desktopDir + u"/Claude Extensions/other/manifest.json"_s), "other");
}

// The list of installations is what makes Claude load extensions: it may only arrive with the extensions it names.
TEST(CopyExtensions, AFailedCopyIsReportedAndLeavesNoListOfExtensionsThatAreNotThere) {
    const Profile source = profileIn(u"source"_s);
    installExtensions(source);
    const Profile fileInTheWay = profileIn(u"file-in-the-way"_s);
    // A plain file stands where the extensions folder would have to be.
    testsupport::writeFile(fileInTheWay.desktopDir + u"/Claude Extensions"_s, "not a folder");
    // Only the paths exist for this one: its Desktop folder is never created, and the copy must
    // fail rather than create it.
    const Profile noFolder = profileIn(u"no-folder"_s);
    // The extensions go in, then the list cannot: what went in is taken out again, as a normal user too.
    const Profile listInTheWay = profileIn(u"list-in-the-way"_s);
    testsupport::makeFolder(listInTheWay.desktopDir + u"/Claude Extensions"_s);
    // The link points nowhere, so it does not count as an existing list: the expected message is a
    // failed copy, not the refusal for a target that already has extensions.
    testsupport::makeLink(u"/nowhere"_s, listInTheWay.desktopDir + u"/extensions-installations.json"_s);
    // A normal user cannot delete entries from a folder without write permission. If the copied
    // ext-1 carries this mode, taking it out again only works once that permission is restored.
    files::setMode(source.desktopDir + u"/Claude Extensions/ext-1"_s, 0555);

    // Permission bits do not hold root back, so as root the read-only folder would put no obstacle
    // in the way of the clean-up.
    testsupport::runUnprivileged([&] {
        for (const Profile& target : {fileInTheWay, noFolder, listInTheWay}) {
            const QString message = copyExtensions(source, target);
            EXPECT_TRUE(message.startsWith(u"Copy failed: "_s)) << message.toStdString();
            // Not following links means that even a dangling link left under this name would be
            // noticed.
            EXPECT_FALSE(files::exists(target.desktopDir + u"/Claude Extensions/ext-1"_s, files::Links::DoNotFollow))
                << target.name.toStdString();
        }
    });
    // Makes the source folder writable again, so that a normal user can delete what it holds.
    files::setMode(source.desktopDir + u"/Claude Extensions/ext-1"_s, 0755);
    EXPECT_EQ(testsupport::readFile(fileInTheWay.desktopDir + u"/Claude Extensions"_s), "not a folder");
    EXPECT_FALSE(files::exists(noFolder.desktopDir));
    EXPECT_FALSE(files::exists(listInTheWay.desktopDir + u"/extensions-installations.json"_s));
}

} // namespace
