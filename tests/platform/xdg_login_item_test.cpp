/*
 * Checks a login item that lives on disk as two things: a desktop entry in the autostart folder
 * and a symbolic link that leads to the app. Registering writes an entry whose Exec line names the
 * link, so a moved app needs only a new link. Status is read back from the entry's text, which
 * lets the tests play the desktop's part by writing that text themselves. Nearly all paths lie
 * below testsupport::home(), and an app path need not exist unless the test launches it.
 */
#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/linux/desktop_entry.h"
#include "platform/linux/xdg_login_item.h"
#include "platform/menu_entries.h"

#include "desktop_launch.h"
#include "shell_run.h"
#include "test_home.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using Status = LoginItem::Status;

namespace {

TEST(XdgLoginItem, EntryLivesInTheConfigHomesAutostartFolder) {
    EXPECT_EQ(XdgLoginItem(u"/usr/bin/quorvel"_s).entryPath(),
              testsupport::home() + u"/.config/autostart/quorvel.desktop"_s);
    const QString elsewhere = testsupport::home() + u"/other-config"_s;
    ASSERT_EQ(::setenv("XDG_CONFIG_HOME", QFile::encodeName(elsewhere).constData(), 1), 0);
    EXPECT_EQ(XdgLoginItem(u"/usr/bin/quorvel"_s).entryPath(), elsewhere + u"/autostart/quorvel.desktop"_s);
}

TEST(XdgLoginItem, RegisterAndUnregisterChangeTheStatus) {
    XdgLoginItem item(u"/opt/My Apps/quorvel"_s);
    EXPECT_EQ(item.status(), Status::notRegistered);
    // Unregistering with nothing registered is allowed: it must neither throw nor change the
    // status.
    item.unregisterItem();
    EXPECT_EQ(item.status(), Status::notRegistered);

    item.registerItem();
    EXPECT_EQ(item.status(), Status::enabled);
    const QByteArray entry = testsupport::readFile(item.entryPath());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_EQ(testsupport::validationReport(item.entryPath()), QString());

    item.unregisterItem();
    EXPECT_EQ(item.status(), Status::notRegistered);
    EXPECT_FALSE(QFile::exists(item.entryPath()));
    // isSymLink() looks at the link itself, so a link left behind is noticed even when it leads
    // nowhere; exists() would follow it and miss that.
    EXPECT_FALSE(QFileInfo(menu::programLink(u"quorvel-login"_s)).isSymLink());
}

// The entry and its link are written again only when the app moved or the entry was changed since.
TEST(XdgLoginItem, RegisteringAgainRewritesOnlyWhatDiffers) {
    const QString link = menu::programLink(u"quorvel-login"_s);
    // lstat() gives the inode of the link, not of its target, so it also works while no app lies
    // at the target. An unchanged inode shows the link was left alone, and 0 stands for no link.
    const auto linkInode = [&] {
        struct stat info {};
        return ::lstat(QFile::encodeName(link).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    XdgLoginItem item(u"/opt/Quorvel.app/Contents/MacOS/quorvel"_s);
    item.registerItem();
    const std::optional<files::FileSignature> entry = files::fileSignature(item.entryPath());
    const ino_t linked = linkInode();
    // Both must exist before anything is compared, or the checks below would pass on two missing
    // files.
    ASSERT_TRUE(entry);
    ASSERT_NE(linked, ino_t(0));

    item.registerItem();
    EXPECT_EQ(files::fileSignature(item.entryPath()), entry);
    EXPECT_EQ(linkInode(), linked);

    // Moved: the entry names the link, which now leads to the new place.
    XdgLoginItem moved(u"/home/someone/Applications/Quorvel.app/Contents/MacOS/quorvel"_s);
    moved.registerItem();
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), u"/home/someone/Applications/Quorvel.app/Contents/MacOS/quorvel"_s);
    EXPECT_NE(linkInode(), linked);
    EXPECT_EQ(files::fileSignature(item.entryPath()), entry);

    // Switched off in the desktop's settings since: registering switches it on again.
    QByteArray off = testsupport::readFile(item.entryPath());
    off.replace("X-GNOME-Autostart-enabled=true", "X-GNOME-Autostart-enabled=false");
    testsupport::writeFile(item.entryPath(), off);
    // Also proves that the replacement above found its text: had the registered entry lacked that
    // line, the status would still be enabled.
    ASSERT_EQ(moved.status(), Status::requiresApproval);
    moved.registerItem();
    EXPECT_EQ(moved.status(), Status::enabled);
}

// A "%", "(", quote or space in the app's own path keeps some desktops from starting an entry that names it: the entry
// names a link at a plain path instead, and the desktop's launcher starts the app through it.
TEST(XdgLoginItem, TheEntryStartsAnAppWhosePathHoldsReservedCharacters) {
    const QString records = testsupport::makeFolder(testsupport::home() + u"/started"_s);
    // The raw string ends only at a closing bracket directly followed by a quote, so the "(1)"
    // inside it is plain text.
    const QString app = testsupport::home() + uR"(/a"b$c`d\e (1) 100%/quorvel)"_s;
    testsupport::makeFolder(app.left(app.lastIndexOf(u'/')));
    // The recorder script takes the app's place, so a launch through the entry leaves its
    // arguments in the records folder.
    ASSERT_TRUE(QFile::copy(testsupport::writeRecorder(records), app));
    XdgLoginItem item(app);
    item.registerItem();

    const QStringList exec =
        desktop::execWords(desktop::entryKeys(testsupport::readFile(item.entryPath())).value(u"Exec"_s));
    // One word means that Exec holds the link's path alone, without arguments and not split at a
    // space.
    ASSERT_EQ(exec.size(), 1);
    EXPECT_EQ(QFileInfo(exec.first()).symLinkTarget(), app);
    EXPECT_EQ(testsupport::validationReport(item.entryPath()), QString());
    ASSERT_EQ(testsupport::gioLaunch(item.entryPath()), 0);
    EXPECT_EQ(testsupport::recordedArguments(records), QList<QByteArray>());
}

struct EntryCase {
    const char* content;
    Status expected;
};

// Only an application entry in the "[Desktop Entry]" group counts. Hidden=true is the same as
// having no entry, while the GNOME key set to false means present but switched off; without that
// key the entry is enabled.
TEST(XdgLoginItem, StatusFollowsWhatTheDesktopWroteIntoTheEntry) {
    const QList<EntryCase> cases{
        {"[Desktop Entry]\nType=Application\nExec=quorvel\n", Status::enabled},
        {"[Desktop Entry]\nType=Application\nExec=quorvel\nX-GNOME-Autostart-enabled=true\n", Status::enabled},
        {"[Desktop Entry]\nType=Application\nExec=quorvel\nX-GNOME-Autostart-enabled=false\n",
         Status::requiresApproval},
        {"[Desktop Entry]\nType=Application\nExec=quorvel\nHidden=true\n", Status::notRegistered},
        {"[Desktop Entry]\nType=Link\nURL=x\n", Status::notRegistered},
        {"[Other Group]\nType=Application\nExec=quorvel\n", Status::notRegistered},
        {"", Status::notRegistered},
    };
    // One item serves all the cases, so a status remembered from an earlier call would fail here.
    XdgLoginItem item(u"/usr/bin/quorvel"_s);
    for (const EntryCase& c : cases) {
        testsupport::writeFile(item.entryPath(), c.content);
        EXPECT_EQ(item.status(), c.expected) << c.content;
    }

    // Registering again switches a disabled entry back on.
    testsupport::writeFile(item.entryPath(),
                           "[Desktop Entry]\nType=Application\nExec=x\nX-GNOME-Autostart-enabled=false\n");
    item.registerItem();
    EXPECT_EQ(item.status(), Status::enabled);
}

TEST(XdgLoginItem, RegisterFailsWhereNoFolderCanBeMade) {
    // A plain file stands where a folder is needed, so creating "blocked/autostart" must fail,
    // whatever rights the test runs with.
    testsupport::writeFile(testsupport::home() + u"/blocked"_s);
    XdgLoginItem item(u"/usr/bin/quorvel"_s, testsupport::home() + u"/blocked/autostart/quorvel.desktop"_s);
    EXPECT_THROW(item.registerItem(), Error);
    EXPECT_EQ(item.status(), Status::notRegistered);
}

} // namespace
