/*
 * Writes menu entries into the test home and judges them from outside: a validator reads the
 * entry, gio launches it, and the icons are loaded back as images. The program behind an entry is
 * a recorder, so a launch leaves the arguments it received in a records folder. Icons are
 * installed before the entry that names them, and removing the entry must take icon and program
 * link along but leave the program.
 */
#include "platform/menu_entries.h"

#include "platform/file_ops.h"

#include "desktop_launch.h"
#include "shell_run.h"
#include "test_home.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testsupport;

namespace {

// A recorder placed at the path, recording into a plain folder of its own.
QString recorderAt(const QString& path, const QString& folder) {
    // Only the plain folder is given to writeRecorder; the awkward path is merely the target of
    // the copy, so the records are easy to find.
    const QString recorder = writeRecorder(makeFolder(folder));
    makeFolder(QFileInfo(path).absolutePath());
    files::copyItem(recorder, path);
    return path;
}

TEST(MenuEntries, EveryEntryPassesTheValidatorAndStartsItsProgramWhereverItLies) {
    struct Case {
        QString name;
        QString folder;
        QStringList mimeTypes;
        QStringList arguments;
    };
    const QString link = QStringLiteral("quorvel://open?profile=3f2a9c1b");
    // The names and folders carry characters with a meaning in a desktop entry: percent signs
    // start field codes such as %u, while quotes, dollars, backticks and backslashes need escaping
    // in a command. A line break or outer spaces in a name must come back unchanged too.
    const QList<Case> cases{
        {QStringLiteral("Plain"), QStringLiteral("Apps/plain"), {}, {}},
        {QStringLiteral("Spaced & (paren)"), QStringLiteral("Apps (1)/with space"), {}, {}},
        {QStringLiteral("100% Sure"), QStringLiteral("Apps/100% sure/%u %%"), {}, {}},
        {QStringLiteral("Two\nLines; \\ too"), QStringLiteral("Apps/it's \"quoted\" $HOME `x` \\back#;"), {}, {}},
        {QStringLiteral("Ünïcode ✓"), QStringLiteral("Apps/Ünïcode ✓ <tilde~>"), {}, {}},
        {QStringLiteral(" Spaces around  "), QStringLiteral("Apps/spaces"), {}, {}},
        {QStringLiteral("No-break space\u00a0"), QStringLiteral("Apps/no-break"), {}, {}},
        {QStringLiteral("Handler"),
         QStringLiteral("Apps (2)/50% off"),
         {QStringLiteral("x-scheme-handler/quorvel")},
         {link}},
    };
    // Counted up before its first use, so each case has its own id and records folder from 1 on.
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const QString id = QStringLiteral("quorvel-test-%1").arg(++index);
        const QString records = home() + QStringLiteral("/records/%1").arg(index);
        const menu::Entry entry{
            .id = id,
            .name = c.name,
            .program = recorderAt(home() + u'/' + c.folder + QStringLiteral("/run"), records),
            .icon = id,
            .iconSource = QStringLiteral("digest %1").arg(index),
            .categories = {QStringLiteral("Utility")},
            .mimeTypes = c.mimeTypes,
            .shown = true,
            .bundle = home() + u'/' + c.folder,
        };
        menu::installIcon(id, QImage(64, 32, QImage::Format_ARGB32));
        menu::writeEntry(entry);

        // Comparing with an empty string instead of testing for emptiness puts the validator's
        // complaints into the failure message.
        EXPECT_EQ(validationReport(menu::entryPath(id)), QString());
        // Reading an entry back gives everything except the program, so that field is cleared
        // before the comparison.
        menu::Entry readBack = entry;
        readBack.program.clear();
        EXPECT_EQ(menu::readEntry(id), readBack);

        ASSERT_EQ(gioLaunch(menu::entryPath(id), c.arguments), 0);
        // For the cases without arguments the list stays empty, so a leftover field code or an
        // empty argument handed to the program would show.
        QList<QByteArray> expected;
        for (const QString& argument : c.arguments)
            expected.append(argument.toUtf8());
        EXPECT_EQ(recordedArguments(records), expected);
    }
}

TEST(MenuEntries, IconsAreSquarePngsAtTheThemeSizesAndLeaveWithTheirEntry) {
    const QString program = recorderAt(home() + QStringLiteral("/Apps/run"), home() + QStringLiteral("/records"));
    QImage wide(200, 100, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    menu::installIcon(QStringLiteral("quorvel-wide"), wide);
    menu::Entry entry;
    entry.id = QStringLiteral("quorvel-wide");
    entry.name = QStringLiteral("Wide");
    entry.program = program;
    entry.icon = QStringLiteral("quorvel-wide");
    menu::writeEntry(entry);

    const QString themeFolder = home() + QStringLiteral("/.local/share/icons/hicolor");
    for (const int size : {16, 48, 256, 512}) {
        // At size 16 the 200 x 100 picture becomes 16 x 8, which leaves four clear rows above it
        // when centred: pixel (8, 0) is transparent and (8, 8) is red.
        const QImage icon(themeFolder + QStringLiteral("/%1x%1/apps/quorvel-wide.png").arg(size));
        ASSERT_EQ(icon.size(), QSize(size, size));
        // Scaled into the square keeping its proportions: the band above the picture stays clear.
        EXPECT_EQ(qAlpha(icon.pixel(size / 2, 0)), 0);
        EXPECT_EQ(icon.pixelColor(size / 2, size / 2), QColor(Qt::red));
    }
    EXPECT_TRUE(QFileInfo(menu::programLink(QStringLiteral("quorvel-wide"))).isSymLink());

    menu::removeEntry(QStringLiteral("quorvel-wide"));
    EXPECT_FALSE(files::exists(menu::entryPath(QStringLiteral("quorvel-wide"))));
    // Without following links the question is about the link itself, so one left dangling would be
    // noticed too.
    EXPECT_FALSE(files::exists(menu::programLink(QStringLiteral("quorvel-wide")), files::Links::DoNotFollow));
    EXPECT_FALSE(QFileInfo::exists(themeFolder + QStringLiteral("/16x16/apps/quorvel-wide.png")));
    // The program itself is not ours to remove.
    EXPECT_TRUE(QFileInfo::exists(program));
}

TEST(MenuEntries, AnEntryOfAnotherProgramIsNotReadAsOurs) {
    // A well-formed entry in the very place readEntry looks, yet it gives nothing, just like the
    // id with no file.
    writeFile(menu::entryPath(QStringLiteral("theirs")),
              "[Desktop Entry]\nType=Application\nName=Theirs\nExec=/usr/bin/theirs\n");
    EXPECT_FALSE(menu::readEntry(QStringLiteral("theirs")));
    EXPECT_FALSE(menu::readEntry(QStringLiteral("missing")));
}

} // namespace
