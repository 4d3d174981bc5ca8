/*
 * Checks the listing and clearing of extended attributes, first through the xattrs functions and
 * then through the xattr tool run as a separate program. The fixture builds a tree whose items all
 * carry an attribute, plus a link to a marked file outside, which shows whether a recursive clear
 * strays through links. Attributes are set with the system call itself, so the setup does not
 * depend on the code under test. Where the file system refuses user attributes, the fixture's
 * tests are skipped.
 */
#include "test_home.h"

#include "platform/error.h"
#include "platform/extended_attributes.h"
#include "platform/tools.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

using namespace quorvel;

namespace {

// Sets a user attribute; gives the errno text on failure.
QString setAttribute(const QString& path, const char* name) {
    // The l variant acts on a link itself instead of its target. The value is the single byte "1"
    // without a terminator, and flags of 0 create the attribute or replace one of the same name.
    if (::lsetxattr(QFile::encodeName(path).constData(), name, "1", 1, 0) == 0)
        return {};
    return QString::fromLocal8Bit(std::strerror(errno));
}

class ExtendedAttributes : public ::testing::Test {
protected:
    // A tree with attributes on a folder, files at two depths and, through a link, a file outside the tree.
    void SetUp() override {
        tree = testsupport::makeFolder(testsupport::home() + QStringLiteral("/Copy.app"));
        nested = tree + QStringLiteral("/Contents/MacOS/Claude");
        top = tree + QStringLiteral("/Contents/Info.plist");
        outside = testsupport::home() + QStringLiteral("/outside.txt");
        testsupport::writeFile(nested, "exe");
        testsupport::writeFile(top, "plist");
        testsupport::writeFile(outside, "mine");
        QFile::link(outside, tree + QStringLiteral("/Contents/link"));
        // The first attribute doubles as a probe of the file system. A refusal here skips the
        // test; once it has worked, a refusal further down is a real failure.
        const QString refusal = setAttribute(tree, "user.quarantine");
        if (!refusal.isEmpty())
            GTEST_SKIP() << "the file system of " << tree.toStdString()
                         << " refuses user extended attributes: " << refusal.toStdString();
        for (const QString& path : {nested, top, outside, tree + QStringLiteral("/Contents")})
            ASSERT_EQ(setAttribute(path, "user.quarantine"), QString());
        // A second attribute on one file shows that clearing takes them all and does not stop
        // after the first.
        ASSERT_EQ(setAttribute(nested, "user.xdg.tags"), QString());
    }

    QString tree, nested, top, outside;
};

TEST_F(ExtendedAttributes, RecursiveClearReachesEveryItemButNotThroughLinks) {
    EXPECT_EQ(xattrs::names(nested), (QStringList{QStringLiteral("user.quarantine"), QStringLiteral("user.xdg.tags")}));
    EXPECT_EQ(xattrs::clearAll(tree, xattrs::Depth::Recursive), QStringList());
    for (const QString& path : {tree, tree + QStringLiteral("/Contents"), top, nested})
        EXPECT_EQ(xattrs::names(path), QStringList()) << path.toStdString();
    // The link inside the tree points to this file, so its attribute would be gone if the walk had
    // followed links.
    EXPECT_EQ(xattrs::names(outside), QStringList{QStringLiteral("user.quarantine")});
}

TEST_F(ExtendedAttributes, ItemOnlyClearLeavesTheContent) {
    EXPECT_EQ(xattrs::clearAll(tree, xattrs::Depth::ItemOnly), QStringList());
    EXPECT_EQ(xattrs::names(tree), QStringList());
    // Both attributes of the nested file are still there, the quarantine mark and the tags.
    EXPECT_EQ(xattrs::names(nested).size(), 2);
}

// The exit codes tell failures apart: 1 when an item cannot be handled, 2 when the command line is
// wrong. Wrong here means -r without -c, an unknown letter next to c, or no path at all.
TEST_F(ExtendedAttributes, ToolClearsRecursivelyAndReportsMissingItems) {
    const QString tool = tools::path(tools::Tool::xattr);
    EXPECT_EQ(tools::run(tool, {QStringLiteral("-cr"), tree}), 0);
    EXPECT_EQ(xattrs::names(nested), QStringList());
    EXPECT_EQ(xattrs::names(outside), QStringList{QStringLiteral("user.quarantine")});

    // The link's target is cleared once it is named directly, so its attribute survived the
    // recursive run because of the link and not because it could not be removed.
    EXPECT_EQ(tools::run(tool, {QStringLiteral("-c"), outside}), 0);
    EXPECT_EQ(xattrs::names(outside), QStringList());
    EXPECT_EQ(tools::run(tool, {QStringLiteral("-cr"), testsupport::home() + QStringLiteral("/missing")}), 1);
    EXPECT_EQ(tools::run(tool, {QStringLiteral("-r"), tree}), 2);
    EXPECT_EQ(tools::run(tool, {QStringLiteral("-cx"), tree}), 2);
    EXPECT_EQ(tools::run(tool, {QStringLiteral("-c")}), 2);
}

// The two calls report failure differently: names() throws, while clearAll() returns a list with
// an entry for what failed, here the missing item itself, so that one bad item need not end a
// recursive run.
TEST(ExtendedAttributeNames, MissingItemIsAFileError) {
    EXPECT_THROW(xattrs::names(testsupport::home() + QStringLiteral("/missing")), FileError);
    EXPECT_EQ(xattrs::clearAll(testsupport::home() + QStringLiteral("/missing"), xattrs::Depth::Recursive).size(), 1);
}

} // namespace
