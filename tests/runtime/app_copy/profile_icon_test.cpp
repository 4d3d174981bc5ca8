/*
 * Checks how a profile's icon and the menu bar glyph are drawn, how an icon is turned into an icns
 * file, and how a picked picture is stored as a custom icon. The drawing tests render an image in
 * memory and sample single pixels, with y counted from the bottom, against expected colours. The
 * icns tests share a fixture that redirects TMPDIR to a folder that can be listed, and that lets a
 * test swap the iconutil program for another. The import tests look at the stored PNG itself: its
 * middle crop after a success, its unchanged bytes after a failure.
 */
#include "file_size_limit.h"
#include "hang_guard.h"
#include "icns_reader.h"
#include "test_home.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/tools.h"
#include "profiles/app_paths.h"
#include "profiles/profile.h"
#include "runtime/app_copy/profile_icon.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include <sys/stat.h>

using namespace quorvel;

namespace {

// Each call makes a new random id, so custom icon files of different profiles do not meet in the
// icons folder. Two profiles with equal name, colour and symbol must still give equal images,
// which the symbol test relies on.
Profile makeProfile(const QString& name, ProfileColor color, const QString& symbol = {}) {
    Profile profile;
    profile.id = QUuid::createUuid();
    profile.name = name;
    profile.color = color;
    profile.symbol = symbol;
    return profile;
}

// A point given from the lower left of the 1024-point canvas, as the icon's layout is described.
QRgb at(const QImage& image, int x, int y) {
    // Turns a height above the bottom edge into a row from the top: in a 1024-pixel image, y 450
    // reads row 573 and y 0 reads row 1023. Used for y equal to the image height, it would ask for
    // row -1.
    return image.pixel(x, image.height() - 1 - y);
}

// Compares channel by channel, alpha included, so a transparent pixel does not match an opaque
// colour even if its red, green and blue agree. The tolerance absorbs rounding in blending.
bool near(QRgb pixel, const QColor& expected, int tolerance = 2) {
    return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
           std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) <= tolerance &&
           std::abs(qAlpha(pixel) - expected.alpha()) <= tolerance;
}

// A plain sum from 0 to 765 that ignores alpha, meant for comparing two opaque pixels. The margins
// in the tests, such as 100 or 30, are on this scale.
int brightness(QRgb pixel) {
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel);
}

// Keeps a picture for a person to look at. The assertion needs a function returning void, and a
// failure leaves just this helper: the calling test is marked failed but goes on with its own
// checks.
void saveForReview(const QImage& image, const QString& name) {
    QDir().mkpath(QStringLiteral(QUORVEL_REVIEW_DIR));
    ASSERT_TRUE(image.save(QStringLiteral(QUORVEL_REVIEW_DIR "/") + name, "PNG"));
}

// The bounding box, in top-down pixels, of the pixels near the colour inside the emblem's white area above the band.
QRect markBox(const QImage& image, const QColor& color) {
    // Starts as a null rectangle. Uniting it with the first matching pixel gives that pixel's own
    // square, so the box does not stretch to the origin, and with no match at all the result stays
    // empty.
    QRect box;
    // Rows 294 to 541 from the top are heights 729 down to 482 from the bottom. The limits keep
    // the coloured band and the background out, since both could match the profile colour and
    // widen the box. The tolerance of 12 below lets in slightly blended edge pixels.
    for (int y = 1024 - 730; y < 1024 - 482; ++y)
        for (int x = 342; x < 682; ++x)
            if (near(image.pixel(x, y), color, 12))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The points cover the outer margin and the rounding. (99, 99) lies just outside the square that
// starts at 100, while (110, 110) lies within that square and is clear only because the corner is
// rounded off.
void expectTransparentOutsideTheRoundedSquare(const QImage& icon) {
    for (const QPoint& p : {QPoint(0, 0), QPoint(1023, 1023), QPoint(50, 512), QPoint(512, 1000), QPoint(99, 99),
                            QPoint(924, 924), QPoint(110, 110), QPoint(913, 110), QPoint(110, 913), QPoint(913, 913)})
        EXPECT_EQ(qAlpha(at(icon, p.x(), p.y())), 0) << p.x() << "," << p.y();
}

TEST(ProfileIcon, BadgeShowsTheColourItsGradientAndTheEmblem) {
    const Profile profile = makeProfile(QStringLiteral("work"), ProfileColor::blue);
    const QColor blue = nsColor(ProfileColor::blue);
    const QImage icon = profileIconImage(profile);
    saveForReview(icon, QStringLiteral("badge-initial.png"));
    ASSERT_EQ(icon.size(), QSize(1024, 1024));

    expectTransparentOutsideTheRoundedSquare(icon);
    // The band and the mark are in the profile colour, the body is white.
    EXPECT_TRUE(near(at(icon, 512, 450), blue));
    EXPECT_TRUE(near(at(icon, 360, 700), Qt::white));
    EXPECT_TRUE(near(at(icon, 240, 370), Qt::white));
    // The gradient runs corner to corner, from the colour blended 0.28 towards white at the upper left to the colour
    // blended 0.22 towards black at the lower right.
    const QColor light =
        QColor::fromRgbF(blue.redF() * 0.72f + 0.28f, blue.greenF() * 0.72f + 0.28f, blue.blueF() * 0.72f + 0.28f);
    const QColor dark = QColor::fromRgbF(blue.redF() * 0.78f, blue.greenF() * 0.78f, blue.blueF() * 0.78f);
    const auto gradientAt = [&](int x, int y) {
        // The share of the way from the upper left corner (100, 924), where t is 0, to the lower
        // right (924, 100), where it is (824 + 824) / 1648 = 1. For example (850, 850) gives (750
        // + 74) / 1648 = 0.5. The two points of the shadow check further down, (512, 314) and
        // (900, 702), both give 1022 / 1648, so without a shadow they would be equally bright.
        const float t = float((x - 100) + (924 - y)) / 1648;
        return QColor::fromRgbF(light.redF() + (dark.redF() - light.redF()) * t,
                                light.greenF() + (dark.greenF() - light.greenF()) * t,
                                light.blueF() + (dark.blueF() - light.blueF()) * t);
    };
    // These points lie away from the emblem and its shadow, so they show the bare gradient. Their
    // t values run from about 0.12 to 0.88.
    for (const QPoint& p : {QPoint(200, 824), QPoint(824, 200), QPoint(150, 500), QPoint(850, 850)})
        EXPECT_TRUE(near(at(icon, p.x(), p.y()), gradientAt(p.x(), p.y()), 3)) << p.x() << "," << p.y();
    EXPECT_GT(brightness(at(icon, 200, 824)), brightness(at(icon, 824, 200)) + 100);
    // The emblem's shadow darkens the background below the base bar compared with a point of the same gradient
    // position far from the emblem.
    EXPECT_LT(brightness(at(icon, 512, 314)), brightness(at(icon, 900, 702)) - 30);
    // The initial sits in the white area above the band.
    const QRect mark = markBox(icon, blue);
    EXPECT_GT(mark.width(), 60);
    EXPECT_GT(mark.height(), 60);
}

TEST(ProfileIcon, SymbolsAreDrawnCentredAndUnknownOnesGiveTheInitial) {
    const QColor green = nsColor(ProfileColor::green);
    const QImage withSymbol =
        profileIconImage(makeProfile(QStringLiteral("Work"), ProfileColor::green, QStringLiteral("briefcase.fill")));
    saveForReview(withSymbol, QStringLiteral("badge-symbol.png"));
    const QImage withInitial = profileIconImage(makeProfile(QStringLiteral("Work"), ProfileColor::green));
    const QImage withUnknown =
        profileIconImage(makeProfile(QStringLiteral("Work"), ProfileColor::green, QStringLiteral("no.such.symbol")));

    const QRect mark = markBox(withSymbol, green);
    // Stops here if no mark was found, because the centre of an empty box would make the next
    // checks report a misleading position.
    ASSERT_FALSE(mark.isEmpty());
    // Centred on (512, 606) from the lower left.
    EXPECT_NEAR(mark.center().x(), 512, 3);
    // The box counts rows from the top, so its centre is turned round first: height 606 is row
    // 417.
    EXPECT_NEAR(1023 - mark.center().y(), 606, 3);
    EXPECT_GT(mark.width(), 120);
    // Without this, the comparison below would prove little: if every symbol fell back to the
    // initial, an unknown one would match it too.
    EXPECT_NE(withSymbol, withInitial);
    EXPECT_EQ(withUnknown, withInitial);
    expectTransparentOutsideTheRoundedSquare(withSymbol);
}

TEST(ProfileIcon, CustomImageIsClippedToTheRoundedSquare) {
    Profile profile = makeProfile(QStringLiteral("Photo"), ProfileColor::red);
    profile.customIconStamp = 1700000000.5;
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(QColor(30, 160, 90));
    // One quarter in another colour makes a flipped or turned picture show up. The painter is a
    // temporary that ends with this statement, so the drawing is finished before the image is
    // saved.
    QPainter(&picture).fillRect(0, 0, 32, 32, QColor(250, 200, 0));
    QDir().mkpath(paths::iconsURL());
    ASSERT_TRUE(picture.save(*profile.customIconURL(), "PNG"));

    const QImage icon = profileIconImage(profile);
    saveForReview(icon, QStringLiteral("custom-image.png"));
    expectTransparentOutsideTheRoundedSquare(icon);
    // The picture's upper left quarter lands in the frame's upper left, the rest is green.
    EXPECT_TRUE(near(at(icon, 300, 700), QColor(250, 200, 0)));
    EXPECT_TRUE(near(at(icon, 700, 300), QColor(30, 160, 90)));
    // This point and the next lie three pixels inside the bottom and left edges of the frame, so
    // they fail if the picture leaves a margin instead of filling it.
    EXPECT_TRUE(near(at(icon, 700, 103), QColor(30, 160, 90)));
    EXPECT_TRUE(near(at(icon, 103, 700), QColor(250, 200, 0)));
}

TEST(ProfileIcon, MissingOrBrokenCustomImageGivesTheBadge) {
    Profile profile = makeProfile(QStringLiteral("Plain"), ProfileColor::teal);
    const QImage badge = profileIconImage(profile);
    // From here the profile has a stamp but no file stands at its icon path. The second case below
    // puts a file there that does not decode as a picture.
    profile.customIconStamp = 1.0;
    EXPECT_EQ(profileIconImage(profile), badge);
    QDir().mkpath(paths::iconsURL());
    testsupport::writeFile(*profile.customIconURL(), "not a picture");
    EXPECT_EQ(profileIconImage(profile), badge);
}

TEST(ProfileIcon, MenuBarGlyphIsTheEmblemWithAClearBand) {
    // Drawn at two pixels per point, as on a high-density menu bar.
    QImage glyph(40, 28, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    {
        QPainter painter(&glyph);
        // Scaling by 2 lets the glyph be drawn in points: 40 by 28 pixels are 20 by 14 points.
        painter.scale(2, 2);
        drawMenuBarGlyph(painter);
    }
    saveForReview(glyph.scaled(320, 224, Qt::KeepAspectRatio, Qt::FastTransformation),
                  QStringLiteral("menu-bar-glyph-8x.png"));
    // Takes points from the lower left and samples the pixel they fall in: y 4.9 gives (14 - 4.9)
    // * 2 = 18.2, so row 18. A y of exactly 0 would give row 28, one past the last, which is why
    // the corner checks use 0.1 and 13.9.
    const auto alphaAt = [&glyph](qreal x, qreal y) { return qAlpha(glyph.pixel(int(x * 2), int((14 - y) * 2))); };
    EXPECT_EQ(alphaAt(10, 2), 255);  // base bar
    EXPECT_EQ(alphaAt(0.6, 2), 255); // base bar, near its rounded end
    EXPECT_EQ(alphaAt(10, 7), 255);  // body below... above the band
    EXPECT_EQ(alphaAt(10, 11), 255); // body, upper part
    EXPECT_EQ(alphaAt(10, 4.9), 0);  // the cleared band
    EXPECT_EQ(alphaAt(5, 4.9), 0);
    EXPECT_EQ(alphaAt(2, 8), 0);      // beside the body
    EXPECT_EQ(alphaAt(0.1, 13.9), 0); // corners
    EXPECT_EQ(alphaAt(19.9, 0.1), 0);
    // Wholly transparent pixels read as black too, so the loop needs no separate case for them.
    for (int x = 0; x < glyph.width(); ++x)
        for (int y = 0; y < glyph.height(); ++y)
            EXPECT_EQ(qGray(glyph.pixel(x, y)), 0) << x << "," << y; // black wherever it is not transparent
}

// Fixture for the icns tests. The temporary folder and the iconutil path are settings of the whole
// process, so both are put back after each test, even one that stopped at a failed assertion.
class WriteIcns : public ::testing::Test {
protected:
    // The temporary icon sets go to a folder of this test's own, so that none left behind can go unnoticed.
    void SetUp() override {
        temp = testsupport::makeFolder(testsupport::home() + QStringLiteral("/tmp"));
        // Has to be read before the next line overwrites it.
        previousTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp));
    }
    void TearDown() override {
        qputenv("TMPDIR", previousTemp);
        tools::setPath(tools::Tool::iconutil, {});
    }

    // Hidden entries count as well, so a leftover with a leading dot is noticed. An empty list
    // after a write means that its icon set was removed.
    QStringList tempEntries() const {
        return QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QString temp;
    QByteArray previousTemp;
    // Lies beside the temporary folder, not in it, so the finished file does not appear among the
    // leftovers.
    const QString destination = testsupport::home() + QStringLiteral("/badge.icns");
};

TEST_F(WriteIcns, WritesTenSizesThroughTheIconCompiler) {
    const QImage icon = profileIconImage(makeProfile(QStringLiteral("Work"), ProfileColor::purple));
    writeICNS(icon, destination);

    const auto entries = testsupport::readIcns(testsupport::readFile(destination));
    ASSERT_TRUE(entries);
    const QList<QByteArray> types{"icp4", "ic11", "icp5", "ic12", "ic07", "ic13", "ic08", "ic14", "ic09", "ic10"};
    // Runs in step with the list of types: entry i must have type i and side i. The sizes 32, 256
    // and 512 occur twice because a doubled size has as many pixels as the next plain one, as
    // 16x16@2x and 32x32 do.
    const QList<int> sizes{16, 32, 32, 64, 128, 256, 256, 512, 512, 1024};
    // Must hold before the loop, which indexes both lists by the number of entries.
    ASSERT_EQ(entries->size(), 10);
    for (qsizetype i = 0; i < entries->size(); ++i) {
        EXPECT_EQ(entries->at(i).type, types.at(i));
        const QImage image = QImage::fromData(entries->at(i).data, "PNG");
        EXPECT_EQ(image.size(), QSize(sizes.at(i), sizes.at(i)));
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    }
    // The 1024-pixel entry must hold the icon pixel for pixel. Image equality also compares the
    // pixel format, hence the conversion to the format a PNG with alpha is loaded in.
    EXPECT_EQ(QImage::fromData(entries->last().data, "PNG"), icon.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(tempEntries(), QStringList());
}

TEST_F(WriteIcns, HandsTheCompilerAFreshIconSetOfTenFiles) {
    // A stand-in compiler that records its arguments and the icon set it was given.
    const QString log = testsupport::home() + QStringLiteral("/iconutil.log");
    const QString stub = testsupport::home() + QStringLiteral("/iconutil");
    // The script logs its arguments one per line, then lists the folder named by the fifth. It has
    // to do so while it runs, since the icon set must be gone once writeICNS returns.
    testsupport::writeFile(
        stub, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nls \"$5\" >> '%1'\n").arg(log).toUtf8());
    // A newly written file is not executable, and the stub could not be started without this.
    files::setMode(stub, 0755);
    tools::setPath(tools::Tool::iconutil, stub);

    writeICNS(profileIconImage(makeProfile(QStringLiteral("Work"), ProfileColor::pink)), destination);
    const QStringList lines = QString::fromUtf8(testsupport::readFile(log)).split(u'\n', Qt::SkipEmptyParts);
    // Five arguments and ten file names. The empty part after the last line break was dropped by
    // the split.
    ASSERT_EQ(lines.size(), 15);
    EXPECT_EQ(lines.mid(0, 4),
              (QStringList{QStringLiteral("-c"), QStringLiteral("icns"), QStringLiteral("-o"), destination}));
    // The folder name must be qv- and an upper-case UUID directly inside the redirected temporary
    // folder. The path is escaped because characters such as dots have a meaning of their own in a
    // pattern.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^%1/qv-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.iconset$")
                        .arg(QRegularExpression::escape(temp)))
                    .match(lines.at(4))
                    .hasMatch())
        << lines.at(4).toStdString();
    QStringList names = lines.mid(5);
    // The order ls prints depends on the locale, so the names are sorted before they are compared.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("icon_128x128.png"), QStringLiteral("icon_128x128@2x.png"),
                                  QStringLiteral("icon_16x16.png"), QStringLiteral("icon_16x16@2x.png"),
                                  QStringLiteral("icon_256x256.png"), QStringLiteral("icon_256x256@2x.png"),
                                  QStringLiteral("icon_32x32.png"), QStringLiteral("icon_32x32@2x.png"),
                                  QStringLiteral("icon_512x512.png"), QStringLiteral("icon_512x512@2x.png")}));
    EXPECT_EQ(tempEntries(), QStringList());
}

TEST_F(WriteIcns, CompilerFailuresRaiseAndLeaveNothingBehind) {
    const QImage icon = profileIconImage(makeProfile(QStringLiteral("Work"), ProfileColor::yellow));
    // A program that runs but exits with status 1, which must come back as the error's code. The
    // second case below is a program that cannot be started at all, which raises a FileError
    // instead.
    tools::setPath(tools::Tool::iconutil, QStringLiteral("/bin/false"));
    try {
        writeICNS(icon, destination);
        // Reached only if writeICNS returned normally, which would otherwise let the test pass
        // without checking anything.
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), 1);
        EXPECT_EQ(error.message(), QStringLiteral("iconutil failed"));
    }
    EXPECT_EQ(tempEntries(), QStringList());

    tools::setPath(tools::Tool::iconutil, testsupport::home() + QStringLiteral("/no-such-tool"));
    EXPECT_THROW(writeICNS(icon, destination), FileError);
    EXPECT_EQ(tempEntries(), QStringList());
    EXPECT_FALSE(files::exists(destination));
}

TEST(ImportCustomImage, StoresTheMiddleSquareAt1024Pixels) {
    struct Case {
        QSize size;
        QRect middle; // the part of the picture painted green; the rest is red
    };
    // A wide, a tall and a square picture. For 300 by 200 the square has side 200 and starts at
    // (300 - 200) / 2 = 50, leaving 50 red columns on each side.
    const QList<Case> cases{
        {QSize(300, 200), QRect(50, 0, 200, 200)},
        {QSize(200, 300), QRect(0, 50, 200, 200)},
        {QSize(200, 200), QRect(0, 0, 200, 200)},
    };
    for (const Case& c : cases) {
        QImage picture(c.size, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QPainter(&picture).fillRect(c.middle, Qt::green);
        const QString source = testsupport::home() + QStringLiteral("/picked.png");
        ASSERT_TRUE(picture.save(source, "PNG"));
        const QUuid id = QUuid::createUuid();

        ASSERT_TRUE(importCustomImage(source, id));
        const QString stored = paths::iconsURL() + u'/' + paths::idText(id) + QStringLiteral(".png");
        const QByteArray png = testsupport::readFile(stored);
        // In a PNG the colour type follows the 8-byte signature, 8 bytes of chunk length and name,
        // 8 of width and height and 1 of bit depth, so it is at index 25. The source has no alpha,
        // yet the stored file must.
        EXPECT_EQ(png.at(25), 6) << "RGB and alpha";
        const QImage image = QImage::fromData(png, "PNG");
        ASSERT_EQ(image.size(), QSize(1024, 1024));
        // The corners are where a crop off the middle, or red blended in while enlarging, would
        // show first, so the match is exact.
        for (const QPoint& p : {QPoint(0, 0), QPoint(1023, 0), QPoint(0, 1023), QPoint(1023, 1023), QPoint(512, 512)})
            EXPECT_EQ(image.pixel(p), qRgb(0, 255, 0)) << c.size.width() << "x" << c.size.height();
    }
}

TEST(ImportCustomImage, UnreadablePicturesKeepTheEarlierImage) {
    const QUuid id = QUuid::createUuid();
    const QString stored = paths::iconsURL() + u'/' + paths::idText(id) + QStringLiteral(".png");
    // The earlier content need not be a picture: the test compares bytes, and a refused import
    // must not touch them.
    testsupport::writeFile(stored, "earlier");
    const QString notAnImage = testsupport::home() + QStringLiteral("/notes.txt");
    testsupport::writeFile(notAnImage, "just text");
    EXPECT_FALSE(importCustomImage(notAnImage, id));
    EXPECT_FALSE(importCustomImage(testsupport::home() + QStringLiteral("/missing.png"), id));

    // A pipe picked in the file dialog has no writer: reading it must not wait for one.
    const QString pipe = testsupport::home() + QStringLiteral("/picture.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Created before the import so that it is in place during the call. Asking freed() afterwards
    // tells a read that returned by itself from one that had to be released.
    const testsupport::PipeRescue rescue({pipe});
    EXPECT_FALSE(importCustomImage(pipe, id));
    EXPECT_FALSE(rescue.freed());
    EXPECT_EQ(testsupport::readFile(stored), "earlier");
}

TEST(ImportCustomImage, AFailedWriteKeepsTheEarlierImageWhole) {
    const QUuid id = QUuid::createUuid();
    const QString stored = paths::iconsURL() + u'/' + paths::idText(id) + QStringLiteral(".png");
    QImage earlier(64, 64, QImage::Format_RGB32);
    earlier.fill(Qt::blue);
    testsupport::makeFolder(paths::iconsURL());
    ASSERT_TRUE(earlier.save(stored, "PNG"));
    const QByteArray earlierBytes = testsupport::readFile(stored);

    // Noise does not compress: its PNG is far larger than the disk has room for.
    QImage noise(512, 512, QImage::Format_RGB32);
    // A fixed seed gives the same noise, and so the same file size, in every run.
    std::mt19937 random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random() | 0xFF000000u);
    const QString source = testsupport::home() + QStringLiteral("/noise.png");
    // Saved before the limit below is set, because this file is itself larger than the limit.
    ASSERT_TRUE(noise.save(source, "PNG"));
    {
        // Allows 65536 bytes, while the noise holds 512 * 512 * 3 = 786432 bytes of colour. The
        // inner block ends the limit before the checks that follow.
        const testsupport::FileSizeLimit fullDisk(64 * 1024);
        EXPECT_FALSE(importCustomImage(source, id));
    }
    EXPECT_EQ(testsupport::readFile(stored), earlierBytes);
    // Hidden files are listed too, so a partly written file left beside the earlier image would
    // fail the test.
    EXPECT_EQ(QDir(paths::iconsURL()).entryList(QDir::Files | QDir::Hidden),
              QStringList{paths::idText(id) + QStringLiteral(".png")});
}

} // namespace
