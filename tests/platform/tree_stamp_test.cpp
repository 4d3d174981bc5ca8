#include "platform/tree_stamp.h"

#include "test_home.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;
using testsupport::writeFile;

namespace {

// A copy keeps the links of a bundle as links, so the stamp does too: what a link reaches outside the bundle may
// change at any time without the bundle changing.
TEST(TreeStamp, StampsLinksAsLinksAndFollowsOnlyThePathItself) {
    const QString bundle = home() + u"/Claude.app"_s;
    writeFile(bundle + u"/Contents/Info.plist"_s, "plist");
    writeFile(home() + u"/outside/a/file"_s, "one");
    writeFile(home() + u"/outside/b/file"_s, "two");
    ASSERT_TRUE(QFile::link(home() + u"/outside/a"_s, bundle + u"/Contents/Frameworks"_s));
    const QString stamp = files::treeStamp(bundle);
    ASSERT_FALSE(stamp.isEmpty());

    writeFile(home() + u"/outside/a/file"_s, "changed");
    writeFile(home() + u"/outside/a/added"_s, "new");
    EXPECT_EQ(files::treeStamp(bundle), stamp);

    // Pointed elsewhere, the link is another link.
    ASSERT_TRUE(QFile::remove(bundle + u"/Contents/Frameworks"_s));
    ASSERT_TRUE(QFile::link(home() + u"/outside/b"_s, bundle + u"/Contents/Frameworks"_s));
    const QString retargeted = files::treeStamp(bundle);
    EXPECT_NE(retargeted, stamp);

    // The path itself may be a link: the tree it leads to is stamped.
    ASSERT_TRUE(QFile::link(bundle, home() + u"/Linked.app"_s));
    EXPECT_EQ(files::treeStamp(home() + u"/Linked.app"_s), retargeted);
    writeFile(bundle + u"/Contents/Info.plist"_s, "plist, changed");
    EXPECT_NE(files::treeStamp(home() + u"/Linked.app"_s), retargeted);
}

} // namespace
