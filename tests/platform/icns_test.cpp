/*
 * These tests cover packing a folder of PNG images into one icns file, first through the library
 * functions and then through the command-line tool. Helpers write icon sets with images generated
 * at the sizes the library itself lists, and the results are parsed back with a separate reader.
 * Failures must name the offending image and leave no output, and the tool must report them
 * through its exit status.
 */
#include "icns_reader.h"
#include "test_home.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/icns.h"
#include "platform/tools.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace quorvel;
using testsupport::readIcns;

namespace {

// Encodes the image in memory, so that tests can also ask for sizes that are wrong on purpose.
QByteArray pngOfSize(int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 200));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// An icon-set folder holding every image of the full set at its right size.
QString fullIconset(const QString& name = QStringLiteral("app.iconset")) {
    // The default name matters to the tool test, which expects app.icns as the output named after
    // app.iconset.
    const QString folder = testsupport::makeFolder(testsupport::home() + u'/' + name);
    for (const icns::IconsetEntry& entry : icns::iconsetEntries())
        testsupport::writeFile(folder + u'/' + entry.fileName, pngOfSize(entry.pixels));
    return folder;
}

TEST(Icns, EncodesImagesUnderTheirTypes) {
    // 70000 bytes do not fit in a 16-bit length, so a length cut to its lower two bytes would
    // show.
    const QByteArray file = icns::encode({{"ic07", "first"}, {"ic10", QByteArray(70000, 'x')}});
    const auto entries = readIcns(file);
    ASSERT_TRUE(entries);
    // Asserted because at() must not be called past the end of the list.
    ASSERT_EQ(entries->size(), 2);
    EXPECT_EQ(entries->at(0).type, "ic07");
    EXPECT_EQ(entries->at(0).data, "first");
    EXPECT_EQ(entries->at(1).type, "ic10");
    EXPECT_EQ(entries->at(1).data.size(), 70000);
}

TEST(Icns, CompilesAFullIconSetInSizeOrder) {
    const QString folder = fullIconset();
    const QString output = testsupport::home() + QStringLiteral("/app.icns");
    icns::compileIconset(folder, output);

    const auto entries = readIcns(testsupport::readFile(output));
    ASSERT_TRUE(entries);
    // The order goes by nominal size, each followed by its double-resolution image. Hence 32
    // pixels appear twice, as ic11 for 16x16@2x and as icp5 for 32x32.
    const QList<QByteArray> types{"icp4", "ic11", "icp5", "ic12", "ic07", "ic13", "ic08", "ic14", "ic09", "ic10"};
    const QList<int> sizes{16, 32, 32, 64, 128, 256, 256, 512, 512, 1024};
    ASSERT_EQ(entries->size(), types.size());
    for (qsizetype i = 0; i < types.size(); ++i) {
        EXPECT_EQ(entries->at(i).type, types.at(i));
        const QImage image = QImage::fromData(entries->at(i).data, "PNG");
        EXPECT_EQ(image.size(), QSize(sizes.at(i), sizes.at(i))) << types.at(i).toStdString();
    }
}

TEST(Icns, APartialIconSetGivesOnlyItsImages) {
    const QString folder = testsupport::makeFolder(testsupport::home() + QStringLiteral("/part.iconset"));
    // The largest image is written first, yet must come last in the result: the order comes from
    // the set and not from when files were made.
    testsupport::writeFile(folder + QStringLiteral("/icon_512x512@2x.png"), pngOfSize(1024));
    testsupport::writeFile(folder + QStringLiteral("/icon_16x16.png"), pngOfSize(16));
    const QString output = testsupport::home() + QStringLiteral("/part.icns");
    icns::compileIconset(folder, output);
    const auto entries = readIcns(testsupport::readFile(output));
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2);
    EXPECT_EQ(entries->at(0).type, "icp4");
    EXPECT_EQ(entries->at(1).type, "ic10");
}

TEST(Icns, RefusesBrokenIconSetsAndWritesNothing) {
    struct Case {
        const char* what;
        QString fileName;
        QByteArray content;
    };
    // Each case breaks one thing only. The 48-pixel image matches its own name, so it can be
    // refused only because that name is not part of the set.
    const QList<Case> cases{
        {"image of the wrong size", QStringLiteral("icon_32x32.png"), pngOfSize(31)},
        {"not a PNG", QStringLiteral("icon_32x32.png"), "GIF89a not a png at all"},
        {"unknown image name", QStringLiteral("icon_48x48.png"), pngOfSize(48)},
    };
    for (const Case& c : cases) {
        // Two cases share a file name and therefore this folder. Writing the full set again
        // repairs the image the earlier case broke, before this case's content replaces it.
        const QString folder = fullIconset(QStringLiteral("broken-%1.iconset").arg(c.fileName));
        testsupport::writeFile(folder + u'/' + c.fileName, c.content);
        // The output lies beside the folder, where it cannot be mistaken for one of the set's
        // images.
        const QString output = folder + QStringLiteral(".icns");
        try {
            icns::compileIconset(folder, output);
            // Reached only if nothing was thrown; without it a broken set that compiles would skip
            // the checks in the handler.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), 1) << c.what;
            EXPECT_TRUE(error.message().contains(c.fileName)) << c.what << ": " << error.message().toStdString();
        }
        EXPECT_FALSE(files::exists(output)) << c.what;
    }
    // An existing folder without images is an error too, while a folder that does not exist is
    // reported as a file error.
    const QString empty = testsupport::makeFolder(testsupport::home() + QStringLiteral("/empty.iconset"));
    EXPECT_THROW(icns::compileIconset(empty, empty + QStringLiteral(".icns")), Error);
    EXPECT_THROW(icns::compileIconset(testsupport::home() + QStringLiteral("/none.iconset"),
                                      testsupport::home() + QStringLiteral("/none.icns")),
                 FileError);
}

TEST(IconutilTool, AcceptsTheOutputBeforeOrAfterTheFolder) {
    const QString tool = tools::path(tools::Tool::iconutil);
    const QString folder = fullIconset();
    const QString before = testsupport::home() + QStringLiteral("/before.icns");
    const QString after = testsupport::home() + QStringLiteral("/after.icns");
    EXPECT_EQ(tools::run(tool, {QStringLiteral("-c"), QStringLiteral("icns"), QStringLiteral("-o"), before, folder}),
              0);
    EXPECT_EQ(tools::run(tool, {QStringLiteral("-c"), QStringLiteral("icns"), folder, QStringLiteral("-o"), after}), 0);
    // Without -o the file is named after the folder.
    EXPECT_EQ(tools::run(tool, {QStringLiteral("-c"), QStringLiteral("icns"), folder}), 0);
    const auto entries = readIcns(testsupport::readFile(before));
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->size(), 10);
    // Compared byte for byte, so the place of -o among the arguments must make no difference to
    // the result.
    EXPECT_EQ(testsupport::readFile(after), testsupport::readFile(before));
    EXPECT_EQ(testsupport::readFile(testsupport::home() + QStringLiteral("/app.icns")), testsupport::readFile(before));
}

TEST(IconutilTool, ReportsFailuresThroughItsExitStatus) {
    const QString tool = tools::path(tools::Tool::iconutil);
    const QString missing = testsupport::home() + QStringLiteral("/missing.iconset");
    // Status 1 stands for work that failed, here a missing folder, and 2 for arguments the tool
    // cannot use.
    EXPECT_EQ(tools::run(tool, {QStringLiteral("-c"), QStringLiteral("icns"), missing}), 1);
    EXPECT_FALSE(files::exists(testsupport::home() + QStringLiteral("/missing.icns")));
    // The folder is a complete set, so the status can only come from the format asked for. The
    // next two calls lack a folder and a value for -o.
    EXPECT_EQ(tools::run(tool, {QStringLiteral("-c"), QStringLiteral("iconset"), fullIconset()}), 2);
    EXPECT_EQ(tools::run(tool, {QStringLiteral("-c"), QStringLiteral("icns")}), 2);
    EXPECT_EQ(tools::run(tool, {QStringLiteral("-c"), QStringLiteral("icns"), QStringLiteral("-o")}), 2);
}

} // namespace
