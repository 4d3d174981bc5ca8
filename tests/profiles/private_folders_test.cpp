#include "profiles/private_folders.h"

#include "platform/file_ops.h"
#include "profiles/app_paths.h"

#include "test_home.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Profile variables (often API keys) lie in profiles.json and in the scripts generated from them.
TEST(PrivateFolders, TheDataFolderIsMadeForItsOwnerAndOpenScriptFoldersAreClosed) {
    files::tryRemoveItem(paths::appDataURL());
    securePrivateFolders();
    EXPECT_EQ(files::mode(paths::appDataURL()), 0700u);
    // Script folders come with their scripts, not before.
    EXPECT_FALSE(files::exists(paths::binURL()));

    // As an earlier version left them.
    files::setMode(paths::appDataURL(), 0755);
    const QList<std::pair<QString, unsigned>> looseFolders{
        {paths::binURL(), 0755}, {paths::terminalURL(), 0750}, {paths::runtimesURL(), 0711}};
    for (const auto& [folder, mode] : looseFolders) {
        testsupport::makeFolder(folder);
        files::setMode(folder, mode);
    }
    const QString profiles = testsupport::makeFolder(paths::profilesRootURL());
    files::setMode(profiles, 0755);

    securePrivateFolders();
    EXPECT_EQ(files::mode(paths::appDataURL()), 0700u);
    for (const auto& [folder, mode] : looseFolders)
        EXPECT_EQ(files::mode(folder), 0700u) << folder.toStdString();
    // Behind the closed data folder; nothing else is changed.
    EXPECT_EQ(files::mode(profiles), 0755u);
}

// A user who keeps the data on another disk links the folder there; the folder the link names is the one to close.
TEST(PrivateFolders, AFolderReachedThroughALinkIsClosedWhereItLies) {
    files::tryRemoveItem(paths::appDataURL());
    const QString elsewhere = testsupport::makeFolder(testsupport::home() + QStringLiteral("/Other disk/Quorvel"));
    const QString scripts = testsupport::makeFolder(testsupport::home() + QStringLiteral("/Other disk/bin"));
    files::setMode(elsewhere, 0755);
    files::setMode(scripts, 0755);
    testsupport::makeFolder(paths::appSupportURL());
    ASSERT_TRUE(QFile::link(elsewhere, paths::appDataURL()));
    ASSERT_TRUE(QFile::link(scripts, paths::binURL()));

    securePrivateFolders();
    EXPECT_EQ(files::mode(elsewhere), 0700u);
    EXPECT_EQ(files::mode(scripts), 0700u);
    // The links themselves stay links.
    EXPECT_TRUE(QFileInfo(paths::appDataURL()).isSymLink());
}

} // namespace
