#include "platform/url_schemes.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/linux/desktop_entry.h"
#include "platform/menu_entries.h"

#include "fixture_app.h"
#include "hang_deadline.h"
#include "scoped_variable.h"
#include "shell_run.h"
#include "test_home.h"
#include "unprivileged_run.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quorvel;
using namespace quorvel::testsupport;

namespace {

const QString scheme = QStringLiteral("claude");

// What a file is now: a rewrite replaces it (another inode) or changes its time.
std::optional<files::FileSignature> signatureOf(const QString& path) {
    return files::fileSignature(path);
}

// The app's entry, its list line, its link and its icons at every size are written once, and again only when what
// they would hold changes: the app moved, or its icon changed or went missing.
TEST(UrlSchemes, TheAppsEntriesAreWrittenAgainOnlyWhenWhatTheyHoldChanges) {
    const QString appScheme = QStringLiteral("quorvel");
    const auto iconPng = [](const QColor& colour) {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(colour);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    };
    const FixtureAppOptions options{.name = QStringLiteral("Quorvel"),
                                    .bundleIdentifier = QStringLiteral("com.quorvel.app"),
                                    .iconFile = QStringLiteral("AppIcon.png")};
    const QString app = makeFixtureApp(home() + QStringLiteral("/Applications"), options);
    const QString iconFile = app + QStringLiteral("/Contents/Resources/AppIcon.png");
    writeFile(iconFile, iconPng(Qt::red));

    const QString entry = menu::entryPath(QStringLiteral("quorvel-handler-com.quorvel.app"));
    const QString icons = home() + QStringLiteral("/.local/share/icons/hicolor");
    const QStringList iconFiles{icons + QStringLiteral("/16x16/apps/quorvel-handler-com.quorvel.app.png"),
                                icons + QStringLiteral("/512x512/apps/quorvel-handler-com.quorvel.app.png")};
    const QString list = home() + QStringLiteral("/.config/mimeapps.list");
    const QString link = menu::programLink(QStringLiteral("quorvel-handler-com.quorvel.app"));
    const auto place = [&](const QString& bundle) {
        schemes::setDefaultApplication(bundle, appScheme);
        schemes::showInMenu(bundle, true);
    };
    const auto signatures = [&] {
        QList<std::optional<files::FileSignature>> all{signatureOf(entry), signatureOf(list)};
        for (const QString& icon : iconFiles)
            all.append(signatureOf(icon));
        return all;
    };
    const auto linkInode = [&] {
        struct stat info {};
        return ::lstat(QFile::encodeName(link).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    const auto iconColour = [&](int index) { return QImage(iconFiles[index]).pixelColor(8, 8); };

    place(app);
    const auto first = signatures();
    for (const auto& signature : first)
        ASSERT_TRUE(signature);
    const ino_t firstLink = linkInode();
    EXPECT_EQ(iconColour(0), QColor(Qt::red));
    EXPECT_EQ(schemes::defaultApplication(appScheme), app);

    // Nothing changed: nothing is written, not even the link.
    place(app);
    EXPECT_EQ(signatures(), first);
    EXPECT_EQ(linkInode(), firstLink);

    // A new icon is made again at every size.
    writeFile(iconFile, iconPng(Qt::blue));
    place(app);
    EXPECT_EQ(iconColour(0), QColor(Qt::blue));
    EXPECT_EQ(iconColour(1), QColor(Qt::blue));
    EXPECT_NE(signatures()[2], first[2]);
    EXPECT_EQ(signatures()[1], first[1]);

    // An icon file someone removed comes back.
    files::removeItem(iconFiles[0]);
    place(app);
    EXPECT_EQ(iconColour(0), QColor(Qt::blue));

    // The app moved: the link follows it, the entry names it, the icons stay as they were.
    const auto beforeMove = signatures();
    const QString moved = home() + QStringLiteral("/Other Place/Quorvel.app");
    files::createFolders(QFileInfo(moved).absolutePath());
    files::moveItem(app, moved);
    place(moved);
    EXPECT_EQ(schemes::defaultApplication(appScheme), moved);
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), moved + QStringLiteral("/Contents/MacOS/Claude"));
    EXPECT_NE(signatureOf(entry), beforeMove[0]);
    EXPECT_TRUE(readFile(entry).contains(QFile::encodeName(moved)));
    EXPECT_EQ(signatures().mid(2), beforeMove.mid(2));
}

TEST(UrlSchemes, TheDefaultAppIsTheBundleOfTheEntryTheListNames) {
    EXPECT_FALSE(schemes::defaultApplication(scheme));

    // An entry another program wrote, running an executable inside a bundle.
    const QString app = makeFixtureApp(home() + QStringLiteral("/Apps with space"));
    const QString applications = home() + QStringLiteral("/.local/share/applications");
    writeFile(applications + QStringLiteral("/theirs.desktop"),
              "[Desktop Entry]\nType=Application\nName=Claude\nExec=\"" + app.toUtf8() +
                  "/Contents/MacOS/Claude\" %u\n");
    writeFile(home() + QStringLiteral("/.config/mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/claude=missing.desktop;theirs.desktop;\n");
    EXPECT_EQ(schemes::defaultApplication(scheme), app);

    // A hidden entry counts as deleted.
    writeFile(applications + QStringLiteral("/theirs.desktop"), "[Desktop Entry]\nHidden=true\nExec=/bin/true\n");
    EXPECT_FALSE(schemes::defaultApplication(scheme));

    // Setting the default writes an entry of our own that says which bundle it stands for.
    schemes::setDefaultApplication(app, scheme);
    EXPECT_EQ(schemes::defaultApplication(scheme), app);
    const QByteArray entry =
        readFile(applications + QStringLiteral("/quorvel-handler-com.anthropic.claudefordesktop.desktop"));
    EXPECT_TRUE(entry.contains("MimeType=x-scheme-handler/claude;\n"));
    const QStringList exec = desktop::execWords(desktop::entryKeys(entry).value(QStringLiteral("Exec")));
    ASSERT_EQ(exec.size(), 2);
    EXPECT_EQ(QFileInfo(exec.first()).symLinkTarget(), app + QStringLiteral("/Contents/MacOS/Claude"));
    EXPECT_EQ(exec.last(), QStringLiteral("%u"));
    // Kept out of the menu: it is there to open links.
    EXPECT_TRUE(entry.contains("NoDisplay=true\n"));

    // A program that is not a bundle stands for itself.
    schemes::setDefaultApplication(QStringLiteral("/bin/true"), scheme);
    EXPECT_EQ(schemes::defaultApplication(scheme), QStringLiteral("/bin/true"));
}

// The list of defaults is the desktop's, shared with every other program: one that cannot be read (its permissions,
// its size) is never taken for empty and written over with the one line of ours.
TEST(UrlSchemes, AListOfDefaultsThatCannotBeReadIsLeftAsItIs) {
    const QString list = home() + QStringLiteral("/.config/mimeapps.list");
    const QByteArray theirs = "[Default Applications]\ntext/html=firefox.desktop;\n";
    const QByteArray huge = theirs + QByteArray(1'100'000, '#') + '\n';
    const struct {
        const char* what;
        QByteArray content;
        unsigned mode;
    } cases[]{
        {"the user may not read it", theirs, 0200},
        {"larger than any real list", huge, 0644},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(list, c.content);
        files::setMode(list, c.mode);
        runUnprivileged(
            [&] { EXPECT_THROW(schemes::setDefaultApplication(QStringLiteral("/bin/true"), scheme), FileError); });
        files::setMode(list, 0644);
        EXPECT_EQ(readFile(list), c.content);
    }
}

TEST(UrlSchemes, TheGenericXdgOpenAndGioRunTheEntriesWeWriteWhereverTheAppLies) {
    // Outside a full desktop, xdg-open takes the first word of the Exec line as the program, quotes and all, and
    // splits its folders on blanks; gio refuses a program path with "%" in it. The entry runs a link in the data
    // folder, so the app itself may lie anywhere, but the data folder must not hold a space for xdg-open. The test
    // home holds one, so this test works in a folder of its own.
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/quorvel-xdg-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    ASSERT_FALSE(root.path().contains(u' '));
    const QString data = makeFolder(root.path() + QStringLiteral("/data"));
    const QString config = makeFolder(root.path() + QStringLiteral("/config"));
    const QString links = root.path() + QStringLiteral("/links");
    const QString app = makeFixtureApp(root.path() + QStringLiteral("/Apps (1)/100% sure"),
                                       {.name = QStringLiteral("Quorvel"),
                                        .bundleIdentifier = QStringLiteral("com.quorvel.app"),
                                        .executableName = QStringLiteral("quorvel")});
    const QString program = app + QStringLiteral("/Contents/MacOS/quorvel");
    files::removeItem(program);
    writeFile(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + links.toUtf8() + "'\n");
    files::setMode(program, 0755);
    {
        const ScopedVariable dataHome("XDG_DATA_HOME", data);
        const ScopedVariable configHome("XDG_CONFIG_HOME", config);
        schemes::setDefaultApplication(app, QStringLiteral("claude"));
        schemes::setDefaultApplication(app, QStringLiteral("quorvel"));
    }

    // No desktop environment: only a display, which the generic path wants before it reads the handlers.
    const QMap<QString, QString> plainDesktop{
        {QStringLiteral("HOME"), makeFolder(root.path() + QStringLiteral("/home"))},
        {QStringLiteral("XDG_DATA_HOME"), data},
        {QStringLiteral("XDG_CONFIG_HOME"), config},
        {QStringLiteral("DISPLAY"), QStringLiteral(":93")},
    };
    const QStringList sent{QStringLiteral("claude://login/callback?code=a%20b&state=1"),
                           QStringLiteral("quorvel://open?profile=aaaaaaaa")};
    for (const QString& link : sent) {
        const ShellResult result = runClean(QStringLiteral("/usr/bin/xdg-open"), {link}, plainDesktop);
        EXPECT_EQ(result.exitCode, 0) << link.toStdString();
    }
    EXPECT_EQ(QString::fromUtf8(readFile(links)), sent.join(u'\n') + u'\n');

    files::removeItem(links);
    for (const QString& link : sent)
        EXPECT_EQ(runClean(QStringLiteral("/usr/bin/gio"), {QStringLiteral("open"), link}, plainDesktop).exitCode, 0)
            << link.toStdString();
    // gio starts the program and returns; the program writes when it has run.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return files::readAll(links, files::readLimit::record).value_or(QByteArray()).count('\n') == sent.size();
        },
        hangDeadlineMs));
    QStringList opened = QString::fromUtf8(readFile(links)).split(u'\n', Qt::SkipEmptyParts);
    opened.sort();
    QStringList expected = sent;
    expected.sort();
    EXPECT_EQ(opened, expected);
}

} // namespace
