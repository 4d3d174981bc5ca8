#include "platform/file_ops.h"
#include "profiles/data/extension_copy.h"
#include "profiles/profile.h"

#include "data_fixture.h"
#include "test_home.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;
using testsupport::profileIn;

namespace {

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
    EXPECT_EQ(testsupport::readFile(target.desktopDir + u"/extensions-blocklist.json"_s), "[\"target\"]");
}

TEST(CopyExtensions, RefusesWithItsMessagesAndTouchesNothing) {
    const Profile source = profileIn(u"source"_s);
    installExtensions(source);
    const Profile owner = profileIn(u"owner"_s);
    testsupport::writeFile(owner.desktopDir + u"/extensions-installations.json"_s, "{}");
    const Profile folderOnly = profileIn(u"folder-only"_s);
    testsupport::writeFile(folderOnly.desktopDir + u"/Claude Extensions/x/manifest.json"_s, "{}");

    EXPECT_EQ(copyExtensions(folderOnly, owner), u"“folder-only” has no Desktop extensions."_s);
    EXPECT_EQ(copyExtensions(source, owner), u"“owner” already has Desktop extensions. Nothing was overwritten."_s);
    EXPECT_EQ(testsupport::readFile(owner.desktopDir + u"/extensions-installations.json"_s), "{}");
    EXPECT_FALSE(files::exists(owner.desktopDir + u"/Claude Extensions"_s));
}

// The list of installations is what makes Claude load extensions: it may only arrive with the extensions it names.
TEST(CopyExtensions, AFailedCopyIsReportedAndLeavesNoListOfExtensionsThatAreNotThere) {
    const Profile source = profileIn(u"source"_s);
    installExtensions(source);
    const Profile leftovers = profileIn(u"leftovers"_s);
    testsupport::writeFile(leftovers.desktopDir + u"/Claude Extensions/other/manifest.json"_s, "other");
    const Profile noFolder = profileIn(u"no-folder"_s);

    for (const Profile& target : {leftovers, noFolder}) {
        const QString message = copyExtensions(source, target);
        EXPECT_TRUE(message.startsWith(u"Copy failed: "_s)) << message.toStdString();
        EXPECT_FALSE(files::exists(target.desktopDir + u"/extensions-installations.json"_s))
            << target.name.toStdString();
    }
    EXPECT_EQ(testsupport::readFile(leftovers.desktopDir + u"/Claude Extensions/other/manifest.json"_s), "other");
    EXPECT_FALSE(files::exists(leftovers.desktopDir + u"/Claude Extensions/ext-1"_s));
    EXPECT_FALSE(files::exists(noFolder.desktopDir));
}

} // namespace
