/*
 * Runs the defaults tool as a child process and judges it by its exit code, standard output and
 * standard error. The export test stores values through PreferencesDomain in the test process and
 * expects the child to print the same ones, so both processes must find the same preferences
 * store. The refusal test plants files straight under the test home and expects exit code 1 for a
 * domain that cannot be exported and 2 for a command line the tool does not take.
 */
#include "platform/preferences_domain.h"
#include "platform/property_list.h"
#include "platform/tools.h"

#include "hang_deadline.h"
#include "test_home.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

struct Result {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

Result runDefaults(const QStringList& arguments) {
    QProcess process;
    process.start(tools::path(tools::Tool::defaults), arguments);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
    // a Result. After a timeout the caller's own checks still run on whatever was collected.
    EXPECT_TRUE(process.waitForFinished(testsupport::hangDeadlineMs));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

TEST(DefaultsTool, ExportPrintsTheWholeDomainAsXml) {
    PreferencesDomain dock(QStringLiteral("com.apple.dock"));
    const QVariantList apps{QVariantMap{{QStringLiteral("tile-type"), QStringLiteral("file-tile")}}};
    dock.setValue(QStringLiteral("persistent-apps"), apps);
    // 48.5 has an exact binary form, so it compares equal after the trip through XML text, and it
    // shows that a fraction is not cut to a whole number.
    dock.setValue(QStringLiteral("tilesize"), 48.5);

    const Result result =
        runDefaults({QStringLiteral("export"), QStringLiteral("com.apple.dock"), QStringLiteral("-")});
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_TRUE(result.output.startsWith("<?xml"));
    EXPECT_EQ(plist::parse(result.output), QVariant(dock.storedValues()));
}

TEST(DefaultsTool, RefusesWhatItCannotExport) {
    testsupport::writeFile(testsupport::home() + QStringLiteral("/Library/Preferences/com.example.broken.plist"),
                           "garbage");
    // A valid property list one level above Preferences. The name "../secret" would lead to it, so
    // this case is refused for where the name points and not because the file is missing or
    // unreadable.
    testsupport::writeFile(testsupport::home() + QStringLiteral("/Library/secret.plist"),
                           plist::serialize(QVariantMap{{QStringLiteral("a"), 1}}, plist::Format::Xml));
    const struct {
        const char* name;
        QStringList arguments;
        int exitCode;
    } cases[] = {
        {"missing domain", {"export", "com.example.none", "-"}, 1},
        {"unreadable domain", {"export", "com.example.broken", "-"}, 1},
        {"domain leading out of the folder", {"export", "../secret", "-"}, 1},
        {"other command", {"read", "com.apple.dock"}, 2},
        {"no arguments", {}, 2},
    };
    for (const auto& c : cases) {
        const Result result = runDefaults(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
        // A refusal leaves standard output empty, so a caller that reads the export from there
        // cannot mistake an error text for data.
        EXPECT_TRUE(result.output.isEmpty()) << c.name;
        EXPECT_FALSE(result.errors.isEmpty()) << c.name;
    }
}

} // namespace
