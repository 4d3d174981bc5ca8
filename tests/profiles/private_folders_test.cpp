#include "profiles/private_folders.h"

#include "platform/file_ops.h"
#include "profiles/app_paths.h"

#include "test_home.h"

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

} // namespace
