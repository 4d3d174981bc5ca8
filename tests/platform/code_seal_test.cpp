/*
 * Tests the sealing of app bundles, first through the seal functions and then through the codesign
 * tool run as a separate program. A test builds a small bundle in the test home, seals it, changes
 * something and checks whether verification still passes. The seal is a property list inside the
 * bundle that holds a hash for a file and the target for a link. Verification therefore has to
 * notice changed, added and missing entries, and a later sealing takes the bundle as it then
 * stands.
 */
#include "test_home.h"

#include "platform/code_seal.h"
#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/property_list.h"
#include "platform/tools.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace quorvel;

namespace {

// A small bundle with a nested framework and a relative link, like the apps that get sealed.
QString makeBundle(const QString& name = QStringLiteral("Sample.app")) {
    const QString bundle = testsupport::home() + u'/' + name;
    testsupport::writeFile(bundle + QStringLiteral("/Contents/Info.plist"), "<plist/>");
    testsupport::writeFile(bundle + QStringLiteral("/Contents/MacOS/Sample"), "#!/bin/sh\n");
    testsupport::writeFile(bundle + QStringLiteral("/Contents/Resources/electron.icns"), "icns");
    testsupport::writeFile(bundle + QStringLiteral("/Contents/Frameworks/Kit.framework/Versions/A/Kit"), "kit");
    // The empty folder gets no entry of its own in the seal. It also serves as the place where a
    // later test adds a file.
    testsupport::makeFolder(bundle + QStringLiteral("/Contents/Resources/empty"));
    // The target is the bare name A, read from the link's own folder, and the seal is expected to
    // record that text and not a resolved path.
    QFile::link(QStringLiteral("A"), bundle + QStringLiteral("/Contents/Frameworks/Kit.framework/Versions/Current"));
    return bundle;
}

// Gives back the tool's exit status. The tests expect 0 for success, 1 when a bundle does not
// verify or signing is refused, and 2 for arguments the tool cannot accept.
int codesign(const QStringList& arguments) {
    return tools::run(tools::path(tools::Tool::codesign), arguments);
}

TEST(CodeSeal, SealsEveryFileAndLinkButItself) {
    const QString bundle = makeBundle();
    seal::sealBundle(bundle);

    const QByteArray xml = testsupport::readFile(seal::sealPath(bundle));
    EXPECT_TRUE(xml.startsWith("<?xml"));
    const auto root = plist::readDictionary(seal::sealPath(bundle));
    ASSERT_TRUE(root);
    const QVariantMap files = root->value(QStringLiteral("files2")).toMap();
    // QVariantMap returns its keys in ascending order, so the expected list must stay sorted.
    // Neither the seal itself nor the empty folder appears in it.
    EXPECT_EQ(files.keys(), (QStringList{
                                QStringLiteral("Contents/Frameworks/Kit.framework/Versions/A/Kit"),
                                QStringLiteral("Contents/Frameworks/Kit.framework/Versions/Current"),
                                QStringLiteral("Contents/Info.plist"),
                                QStringLiteral("Contents/MacOS/Sample"),
                                QStringLiteral("Contents/Resources/electron.icns"),
                            }));
    // hash2 holds the raw 32 bytes of the SHA-256 digest, not hex text, and is compared in that
    // form.
    EXPECT_EQ(files.value(QStringLiteral("Contents/MacOS/Sample")).toMap().value(QStringLiteral("hash2")).toByteArray(),
              QCryptographicHash::hash("#!/bin/sh\n", QCryptographicHash::Sha256));
    EXPECT_EQ(files.value(QStringLiteral("Contents/Frameworks/Kit.framework/Versions/Current"))
                  .toMap()
                  .value(QStringLiteral("symlink"))
                  .toString(),
              QStringLiteral("A"));
    const seal::Verdict verdict = seal::verifyBundle(bundle);
    EXPECT_TRUE(verdict.valid) << verdict.problem.toStdString();
}

TEST(CodeSeal, BreaksWhenTheBundleChanges) {
    // One way to break a sealed bundle. The change gets the bundle's path, and the problem is the
    // exact text that the verdict must carry.
    struct Case {
        const char* what;
        std::function<void(const QString&)> change;
        const char* problem;
    };
    const QList<Case> cases{
        {"file changed",
         [](const QString& b) {
             testsupport::writeFile(b + QStringLiteral("/Contents/MacOS/Sample"), "#!/bin/bash\n");
         },
         "file modified: Contents/MacOS/Sample"},
        {"file added",
         [](const QString& b) { testsupport::writeFile(b + QStringLiteral("/Contents/Resources/empty/new.txt"), ""); },
         "file added: Contents/Resources/empty/new.txt"},
        {"file removed",
         [](const QString& b) { files::removeItem(b + QStringLiteral("/Contents/Resources/electron.icns")); },
         "file missing: Contents/Resources/electron.icns"},
        {"link retargeted",
         [](const QString& b) {
             const QString link = b + QStringLiteral("/Contents/Frameworks/Kit.framework/Versions/Current");
             // QFile::link does not replace an existing entry, so the old link has to go first.
             files::removeItem(link);
             QFile::link(QStringLiteral("B"), link);
         },
         "file modified: Contents/Frameworks/Kit.framework/Versions/Current"},
        {"file replaced by a link to the same content",
         [](const QString& b) {
             const QString icon = b + QStringLiteral("/Contents/Resources/electron.icns");
             // The outside file has the same four bytes as the icon. A check that hashed through
             // the link would find no difference, so the case passes only if the kind of entry is
             // compared too.
             testsupport::writeFile(testsupport::home() + QStringLiteral("/outside.icns"), "icns");
             files::removeItem(icon);
             QFile::link(testsupport::home() + QStringLiteral("/outside.icns"), icon);
         },
         "file modified: Contents/Resources/electron.icns"},
        {"seal removed", [](const QString& b) { files::removeItem(seal::sealPath(b)); }, "not signed at all"},
    };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases.at(i);
        // A bundle of its own for each case, Case0.app and onwards, keeps one case's damage out of
        // the next.
        const QString bundle = makeBundle(QStringLiteral("Case%1.app").arg(i));
        seal::sealBundle(bundle);
        c.change(bundle);
        const seal::Verdict verdict = seal::verifyBundle(bundle);
        EXPECT_FALSE(verdict.valid) << c.what;
        // The text is compared as well as the verdict, because a bundle could be invalid for some
        // other reason than the change made here.
        EXPECT_EQ(verdict.problem, QString::fromUtf8(c.problem)) << c.what;
        // Sealing again accepts the changed bundle.
        seal::sealBundle(bundle);
        EXPECT_TRUE(seal::verifyBundle(bundle).valid) << c.what;
    }
}

TEST(CodeSeal, RefusesWhatIsNoBundleOrCannotBeSealed) {
    const QString plain = testsupport::makeFolder(testsupport::home() + QStringLiteral("/NotABundle"));
    EXPECT_THROW(seal::sealBundle(plain), Error);
    // Verifying a plain folder reports an invalid verdict, while sealing the same folder throws.
    EXPECT_FALSE(seal::verifyBundle(plain).valid);

    const QString bundle = makeBundle();
    const QString fifo = bundle + QStringLiteral("/Contents/Resources/pipe");
    // A pipe is neither a file that can be hashed nor a link with a target. Sealing must throw
    // instead of leaving it out, and must not leave a seal behind.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_THROW(seal::sealBundle(bundle), Error);
    EXPECT_FALSE(files::exists(seal::sealPath(bundle)));
}

TEST(CodeSeal, NeverWritesThroughALink) {
    // A seal that is a link to another app's file: the link goes and the seal takes its place.
    const QString bundle = makeBundle();
    const QString elsewhere = testsupport::home() + QStringLiteral("/Other.app/Contents/Info.plist");
    testsupport::writeFile(elsewhere, "another app's list");
    testsupport::makeFolder(bundle + QStringLiteral("/Contents/_CodeSignature"));
    ASSERT_TRUE(QFile::link(elsewhere, seal::sealPath(bundle)));
    seal::sealBundle(bundle);
    // Opening the seal path for writing would have followed the link and overwritten this file, so
    // its old text shows that the link itself was replaced.
    EXPECT_EQ(testsupport::readFile(elsewhere), "another app's list");
    EXPECT_FALSE(QFileInfo(seal::sealPath(bundle)).isSymLink());
    EXPECT_TRUE(seal::verifyBundle(bundle).valid);

    // A linked seal folder would take the seal elsewhere: refused, and nothing is written there.
    const QString linkedFolder = makeBundle(QStringLiteral("Linked.app"));
    const QString otherFolder = testsupport::makeFolder(testsupport::home() + QStringLiteral("/Other.app/Seal"));
    ASSERT_TRUE(QFile::link(otherFolder, linkedFolder + QStringLiteral("/Contents/_CodeSignature")));
    EXPECT_THROW(seal::sealBundle(linkedFolder), Error);
    EXPECT_TRUE(QDir(otherFolder).isEmpty());
}

TEST(CodesignTool, SignsAdHocAndVerifies) {
    const QString bundle = makeBundle();
    // A bundle that was never sealed fails verification with 1, the same status as a broken seal.
    EXPECT_EQ(codesign({QStringLiteral("--verify"), bundle}), 1);
    EXPECT_EQ(codesign({QStringLiteral("--force"), QStringLiteral("--deep"), QStringLiteral("--sign"),
                        QStringLiteral("-"), bundle}),
              0);
    EXPECT_EQ(codesign({QStringLiteral("--verify"), bundle}), 0);
    EXPECT_EQ(codesign({QStringLiteral("--verify"), QStringLiteral("--deep"), bundle}), 0);
    EXPECT_TRUE(seal::verifyBundle(bundle).valid);

    // This edit makes the existing seal stale, which sets up the steps below: signing without
    // --force must fail and leave the stale seal as it is.
    testsupport::writeFile(bundle + QStringLiteral("/Contents/Info.plist"), "<plist version=\"1.0\"/>");
    EXPECT_EQ(codesign({QStringLiteral("--verify"), bundle}), 1);
    // An existing seal is replaced only with --force.
    EXPECT_EQ(codesign({QStringLiteral("--sign"), QStringLiteral("-"), bundle}), 1);
    // Still 1, which shows that the refused signing did not quietly write a new seal.
    EXPECT_EQ(codesign({QStringLiteral("--verify"), bundle}), 1);
    EXPECT_EQ(codesign({QStringLiteral("--force"), QStringLiteral("--sign"), QStringLiteral("-"), bundle}), 0);
    EXPECT_EQ(codesign({QStringLiteral("--verify"), bundle}), 0);
}

TEST(CodesignTool, RefusesIdentitiesAndBadArguments) {
    const QString bundle = makeBundle();
    // Only the ad hoc identity, written as a dash, is accepted in these tests. A named one ends
    // with 1 even with --force, and no seal may appear.
    EXPECT_EQ(codesign({QStringLiteral("--force"), QStringLiteral("--sign"), QStringLiteral("Developer ID"), bundle}),
              1);
    EXPECT_FALSE(files::exists(seal::sealPath(bundle)));
    EXPECT_EQ(codesign({QStringLiteral("--force"), QStringLiteral("--sign"), QStringLiteral("-"),
                        testsupport::home() + QStringLiteral("/Missing.app")}),
              1);
    // From here on the arguments themselves are wrong, so the status is 2: no action given, --sign
    // without a value, two actions at once, and an option that is not accepted.
    EXPECT_EQ(codesign({QStringLiteral("--force"), bundle}), 2);
    EXPECT_EQ(codesign({QStringLiteral("--sign")}), 2);
    EXPECT_EQ(codesign({QStringLiteral("--verify"), QStringLiteral("--sign"), QStringLiteral("-"), bundle}), 2);
    EXPECT_EQ(codesign({QStringLiteral("--timestamp"), QStringLiteral("--sign"), QStringLiteral("-"), bundle}), 2);
}

} // namespace
