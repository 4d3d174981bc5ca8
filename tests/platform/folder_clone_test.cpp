#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/folder_clone.h"

#include "test_home.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Whether the file system under the test home can clone depends on the machine; either the clone is complete and
// faithful, or it fails and leaves nothing behind for the caller's plain-copy fallback.
TEST(FolderClone, ClonesFaithfullyOrLeavesNothing) {
    const QString source = testsupport::home() + QStringLiteral("/Source.app");
    testsupport::writeFile(source + QStringLiteral("/Contents/MacOS/run"), "#!/bin/sh\n");
    files::setMode(source + QStringLiteral("/Contents/MacOS/run"), 0755);
    testsupport::writeFile(source + QStringLiteral("/Contents/Resources/a.txt"), "data");
    QFile::link(QStringLiteral("Resources/a.txt"), source + QStringLiteral("/Contents/link"));
    // Installed read-only: the clone is still its owner's to change.
    files::setMode(source + QStringLiteral("/Contents/Resources/a.txt"), 0444);
    files::setMode(source + QStringLiteral("/Contents/Resources"), 0555);
    const QString destination = testsupport::home() + QStringLiteral("/Copy.app");

    try {
        files::cloneItem(source, destination);
    } catch (const Error&) {
        EXPECT_FALSE(files::exists(destination, files::Links::DoNotFollow));
        return;
    }
    EXPECT_EQ(testsupport::readFile(destination + QStringLiteral("/Contents/Resources/a.txt")), "data");
    EXPECT_EQ(files::mode(destination + QStringLiteral("/Contents/MacOS/run")), 0755u);
    EXPECT_EQ(files::mode(destination + QStringLiteral("/Contents/Resources/a.txt")), 0644u);
    EXPECT_EQ(files::mode(destination + QStringLiteral("/Contents/Resources")), 0755u);
    EXPECT_EQ(QFile::symLinkTarget(destination + QStringLiteral("/Contents/link")),
              destination + QStringLiteral("/Contents/Resources/a.txt"));
}

TEST(FolderClone, RefusesAnExistingDestination) {
    const QString source = testsupport::makeFolder(testsupport::home() + QStringLiteral("/a"));
    const QString destination = testsupport::makeFolder(testsupport::home() + QStringLiteral("/b"));
    EXPECT_THROW(files::cloneItem(source, destination), FileError);
    EXPECT_TRUE(files::isFolder(destination));
}

} // namespace
