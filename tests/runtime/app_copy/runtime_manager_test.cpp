/*
 * Checks the texts RuntimeManager derives from a profile, namely the icon key, the launch script
 * and the shell config, and the record it keeps in meta.json. Some expectations compare whole
 * strings, while others run the generated text in a real shell and look at what came out. The
 * tests start from sampleProfile() and change just the fields they are about. The launch script
 * sources "profile.sh" from the copy folder, so its text and the config's text have to agree on
 * QUORVEL_ARGS. Tests that expect a written file create the copy folder first, because the writer
 * does not create it.
 */
#include "runtime/app_copy/runtime_manager.h"

#include "platform/file_ops.h"
#include "platform/tools.h"
#include "profiles/app_paths.h"
#include "profiles/profile.h"

#include "shell_run.h"
#include "test_home.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// The first eight hex digits of the id, in lower case, come back as 3f2a9c1b in the folder name
// and the link that the launch script tests expect.
Profile sampleProfile() {
    Profile profile;
    profile.id = QUuid(QStringLiteral("3F2A9C1B-1111-4222-8333-444444444444"));
    profile.name = QStringLiteral("work");
    profile.color = ProfileColor::blue;
    profile.symbol = QStringLiteral("briefcase.fill");
    // The space in the last folder makes an unquoted use of this path fall apart into two words.
    profile.desktopDir = testsupport::home() + QStringLiteral("/Profiles/work/desk top");
    profile.codeDir = testsupport::home() + QStringLiteral("/Profiles/work/code");
    return profile;
}

// Values a shell would love to interpret: every one must come back byte for byte and run nothing.
const QString hostileValue = QStringLiteral(
    "it's \"quoted\" $HOME `touch INJECTED` $(touch INJECTED) \\n back\\slash\nsecond line ; touch INJECTED");

// The key joins style, colour, symbol, initial, stamp and a fixed last field with "|". The initial
// is taken after trimming and put in upper case, so " \twork " gives W just as "work" does, and an
// empty name gives "?". A profile without a stamp is written as 0.0.
TEST(IconKey, JoinsEverythingTheIconShows) {
    struct Case {
        DockIconStyle style;
        QString name;
        std::optional<double> stamp;
        QString expected;
    };
    const QList<Case> cases{
        {DockIconStyle::badge, QStringLiteral("work"), std::nullopt,
         QStringLiteral("badge|blue|briefcase.fill|W|0.0|3")},
        {DockIconStyle::badge, QStringLiteral(" \twork "), std::nullopt,
         QStringLiteral("badge|blue|briefcase.fill|W|0.0|3")},
        {DockIconStyle::claude, QStringLiteral("job"), 1700000000.5,
         QStringLiteral("claude|blue|briefcase.fill|J|1700000000.5|3")},
        {DockIconStyle::badge, QString(), 1700000000.0, QStringLiteral("badge|blue|briefcase.fill|?|1700000000.0|3")},
        {DockIconStyle::badge, QStringLiteral("x"), 0.1, QStringLiteral("badge|blue|briefcase.fill|X|0.1|3")},
    };
    for (const Case& c : cases) {
        Profile profile = sampleProfile();
        profile.dockIcon = c.style;
        profile.name = c.name;
        profile.customIconStamp = c.stamp;
        EXPECT_EQ(RuntimeManager::iconKey(profile), c.expected);
    }
}

// Stamps come from the profile file or a synced document, so any double may turn up; each must give one stable
// text that reads back as the same number.
TEST(IconKey, AnyStampIsWrittenInFullWithAFraction) {
    // The list holds the largest finite double, the smallest positive one and zero, so a fixed
    // number of decimals would lose some of them and a plain integer format would drop the
    // fraction.
    for (const double stamp : {1e64, -1.5e200, 1.7976931348623157e308, 1e-300, 4.9406564584124654e-324, 0.0}) {
        Profile profile = sampleProfile();
        profile.customIconStamp = stamp;
        const QString key = RuntimeManager::iconKey(profile);
        const QStringList fields = key.split(u'|');
        // Stops the test here if the count is off, since at(4) below needs the field to exist. It
        // also shows that a stamp adds no separator of its own.
        ASSERT_EQ(fields.size(), 6) << key.toStdString();
        bool ok = false;
        // Exact comparison is intended: the text must carry enough digits to give back the
        // identical double, not a close one.
        EXPECT_EQ(fields.at(4).toDouble(&ok), stamp) << fields.at(4).toStdString();
        EXPECT_TRUE(ok) << fields.at(4).toStdString();
        EXPECT_TRUE(fields.at(4).contains(u'.')) << fields.at(4).toStdString();
        EXPECT_EQ(RuntimeManager::iconKey(profile), key);
    }
}

// The config path contains "Application Support", so it has to stand in quotes. Sourcing that file
// defines QUORVEL_ARGS, which is why it comes before the exec line. There the profile's arguments
// go first and the caller's own follow, both expanded as quoted arrays so that arguments with
// spaces stay whole.
TEST(LaunchScript, HasTheSixLinesWithTheExecutableQuoted) {
    const Profile profile = sampleProfile();
    const QString expected =
        QStringLiteral("#!/bin/bash\n"
                       "# Quorvel profile launcher: always runs THIS profile, however the app was started (Dock, "
                       "Spotlight, Finder).\n"
                       "DIR=\"$(cd \"$(dirname \"$0\")\" && pwd)\"\n"
                       "CFG='") +
        testsupport::home() +
        QStringLiteral("/Library/Application Support/Quorvel/Runtimes.noindex/3f2a9c1b/profile.sh'\n"
                       "if [ -r \"$CFG\" ]; then . \"$CFG\"; else '/usr/bin/xdg-open' "
                       "'quorvel://open?profile=3f2a9c1b' >/dev/null 2>&1; exit 1; fi\n"
                       "exec \"$DIR/Claude\" \"${QUORVEL_ARGS[@]}\" \"$@\"\n");
    EXPECT_EQ(RuntimeManager::launchScript(profile, QStringLiteral("Claude")), expected);
}

// Without "profile.sh" the copy hands the profile's link to the desktop and starts nothing; the open helper inside
// this app is not needed for that, so it works after the app has moved.
TEST(LaunchScript, WithoutTheProfileConfigHandsTheLinkToTheDesktop) {
    const Profile profile = sampleProfile();
    const QString handlerFolder = testsupport::makeFolder(testsupport::home() + QStringLiteral("/handler"));
    // Both tool paths have to be set before launchScript() is called, because the script carries
    // the path of the desktop opener as text.
    tools::setPath(tools::Tool::xdgOpen, testsupport::writeRecorder(handlerFolder));
    // Nothing exists at this path, so a script that leaned on the open helper would fail to
    // deliver the link.
    tools::setPath(tools::Tool::open, testsupport::home() + QStringLiteral("/moved.app/Contents/MacOS/quorvel-open"));
    const QString macos = testsupport::makeFolder(testsupport::home() + QStringLiteral("/copy/Contents/MacOS"));
    testsupport::writeFile(macos + QStringLiteral("/Claude"), "#!/bin/sh\ntouch \"$0.started\"\n");
    files::setMode(macos + QStringLiteral("/Claude"), 0755);
    const QString script = macos + QStringLiteral("/QuorvelLaunch");
    testsupport::writeFile(script, RuntimeManager::launchScript(profile, QStringLiteral("Claude")).toUtf8());
    files::setMode(script, 0755);

    // The script's own "exit 1" after the hand-over gives this status, even when the opener
    // succeeded.
    EXPECT_EQ(testsupport::runClean(script, {}).exitCode, 1);
    // The literal keeps its NUL at the end, which marks the end of one argument. Equality
    // therefore also proves that the link arrived as a single argument with nothing after it.
    EXPECT_EQ(testsupport::readFile(handlerFolder + QStringLiteral("/args")),
              QByteArrayLiteral("quorvel://open?profile=3f2a9c1b\0"));
    EXPECT_FALSE(files::exists(macos + QStringLiteral("/Claude.started")));
}

// A line break in the name would end the header comment and leave the rest of the name as a
// command, so \r and \n each become a space, giving two in "Ann's  work". The exported value keeps
// both characters, since single quotes may span lines.
TEST(ProfileConfig, HeaderStaysOneLineAndExportsAreSortedAndFiltered) {
    Profile profile = sampleProfile();
    profile.name = QStringLiteral("Ann's\r\nwork");
    // Valid names start with a letter or underscore and go on with letters, digits or underscores.
    // "TRAILING\n" is here because a pattern ending in "$" can match just before a final line
    // break and let it through.
    profile.env = {
        {QUuid::createUuid(), QStringLiteral("a_lower"), QStringLiteral("1")},
        {QUuid::createUuid(), QStringLiteral("_under"), QStringLiteral("2")},
        {QUuid::createUuid(), QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("Ann")},
        {QUuid::createUuid(), QStringLiteral("BAD-NAME"), QStringLiteral("x")},
        {QUuid::createUuid(), QStringLiteral("9LIVES"), QStringLiteral("x")},
        {QUuid::createUuid(), QStringLiteral("HAS SPACE"), QStringLiteral("x")},
        {QUuid::createUuid(), QStringLiteral("TRAILING\n"), QStringLiteral("x")},
    };
    // Names are sorted by character code: capitals, then "_", then small letters, so _under comes
    // before a_lower. QUORVEL_PROFILE_VARIABLES lists the other exported names but not itself. An
    // apostrophe closes the quote, is written as \' and opens the quote again.
    const QString expected = QStringLiteral("# Generated by Quorvel for Ann's  work. Changes are overwritten.\n"
                                            "export CLAUDE_CONFIG_DIR='%1'\n"
                                            "export GIT_AUTHOR_NAME='Ann'\n"
                                            "export QUORVEL_PROFILE='Ann'\\''s\r\nwork'\n"
                                            "export QUORVEL_PROFILE_VARIABLES='CLAUDE_CONFIG_DIR GIT_AUTHOR_NAME "
                                            "QUORVEL_PROFILE _under a_lower'\n"
                                            "export _under='2'\n"
                                            "export a_lower='1'\n"
                                            "QUORVEL_ARGS=('--user-data-dir=%2')\n")
                                 .arg(profile.codeDir, profile.desktopDir);
    EXPECT_EQ(RuntimeManager::profileConfig(profile), expected);
}

TEST(ProfileConfig, SourcedByZshGivesExactlyTheProfileEnvironment) {
    Profile profile = sampleProfile();
    // The name goes into the header comment as well as an export, so one value tests both ways of
    // writing it.
    profile.name = hostileValue;
    profile.env = {
        {QUuid::createUuid(), QStringLiteral("HOSTILE"), hostileValue},
        {QUuid::createUuid(), QStringLiteral("EMPTY"), QString()},
        {QUuid::createUuid(), QStringLiteral("X;touch INJECTED"), QStringLiteral("v")},
        {QUuid::createUuid(), QStringLiteral("NOT-VALID"), QStringLiteral("v")},
    };
    files::createFolders(RuntimeManager::copyFolder(profile));
    RuntimeManager::writeProfileConfig(profile);
    const QString config = RuntimeManager::copyFolder(profile) + QStringLiteral("/profile.sh");
    // The file may hold private values from the profile's environment, so it must be readable and
    // writable by its owner alone.
    EXPECT_EQ(files::mode(config), 0600u);

    // With -f zsh skips the user's startup files, and the word after the command becomes $0, which
    // makes the config $1. "env -0" ends entries with NUL so that line breaks inside values
    // survive. The printf adds the arguments in the same form, so one parser reads both.
    const testsupport::ShellResult result = testsupport::runClean(
        QStringLiteral("/usr/bin/zsh"),
        {QStringLiteral("-fc"), QStringLiteral(". \"$1\" && env -0 && printf 'ARG=%s\\0' \"${QUORVEL_ARGS[@]}\""),
         QStringLiteral("zsh"), config});
    ASSERT_EQ(result.exitCode, 0);
    const QMap<QString, QString> env = testsupport::parseEnvironment(result.output);
    EXPECT_EQ(env.value(QStringLiteral("HOSTILE")), hostileValue);
    EXPECT_EQ(env.value(QStringLiteral("QUORVEL_PROFILE")), hostileValue);
    EXPECT_EQ(env.value(QStringLiteral("CLAUDE_CONFIG_DIR")), profile.codeDir);
    // A variable with an empty value is still exported, so its presence is checked rather than its
    // value.
    EXPECT_TRUE(env.contains(QStringLiteral("EMPTY")));
    EXPECT_FALSE(env.contains(QStringLiteral("NOT-VALID")));
    EXPECT_EQ(env.value(QStringLiteral("ARG")), QStringLiteral("--user-data-dir=") + profile.desktopDir);
    // Both the hostile value and the variable name "X;touch INJECTED" would run a touch for this
    // file if they reached the shell unquoted or unfiltered.
    EXPECT_FALSE(QFile::exists(testsupport::home() + QStringLiteral("/INJECTED")));
}

TEST(ProfileConfig, NothingIsWrittenWithoutACopyFolder) {
    const Profile profile = sampleProfile();
    RuntimeManager::writeProfileConfig(profile);
    // The folder itself must stay absent, so writing a config cannot leave behind something that
    // looks like a copy.
    EXPECT_FALSE(files::exists(RuntimeManager::copyFolder(profile)));
}

TEST(Meta, IsWrittenCompactAndReadBackKeyByKey) {
    Profile profile = sampleProfile();
    profile.dockIcon = DockIconStyle::claude;
    // No record exists yet, which must read as nothing rather than as a record with default
    // fields.
    EXPECT_FALSE(RuntimeManager::readMeta(profile).has_value());
    files::createFolders(RuntimeManager::copyFolder(profile));
    RuntimeManager::writeMeta(profile, QStringLiteral("stamp of Claude"));

    const QByteArray raw = testsupport::readFile(RuntimeManager::copyFolder(profile) + QStringLiteral("/meta.json"));
    EXPECT_FALSE(raw.contains(": "));
    EXPECT_FALSE(raw.contains('\n'));
    // The expected name is "Claude " followed by the profile's name, and the icon key is the one
    // iconKey() computes for the same profile.
    const RuntimeManager::Meta expected{5, QStringLiteral("Claude work"), RuntimeManager::iconKey(profile), true,
                                        QStringLiteral("stamp of Claude")};
    EXPECT_EQ(RuntimeManager::readMeta(profile), expected);

    // A record of an earlier version of the app has no stamp; written without one, it has none either.
    RuntimeManager::writeMeta(profile, std::nullopt);
    // A missing stamp leaves the key out altogether instead of storing null.
    EXPECT_FALSE(
        testsupport::readFile(RuntimeManager::copyFolder(profile) + QStringLiteral("/meta.json")).contains("source"));
    const RuntimeManager::Meta unstamped{5, QStringLiteral("Claude work"), RuntimeManager::iconKey(profile), true,
                                         std::nullopt};
    EXPECT_EQ(RuntimeManager::readMeta(profile), unstamped);

    // Each field here has the wrong JSON type, such as the text "5" for a number. Fields fall back
    // to their defaults one by one, and the result is still a record.
    testsupport::writeFile(RuntimeManager::copyFolder(profile) + QStringLiteral("/meta.json"),
                           QByteArrayLiteral("{\"shape\":\"5\",\"name\":3,\"source\":1}"));
    EXPECT_EQ(RuntimeManager::readMeta(profile), RuntimeManager::Meta{});
    // This is valid JSON but not an object, so there are no keys to read and the whole record
    // counts as missing.
    testsupport::writeFile(RuntimeManager::copyFolder(profile) + QStringLiteral("/meta.json"),
                           QByteArrayLiteral("[1]"));
    EXPECT_FALSE(RuntimeManager::readMeta(profile).has_value());
}

} // namespace
