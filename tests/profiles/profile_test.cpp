/*
 * Pins the exact results of a profile's pure functions and of the path helpers, mostly as tables
 * of inputs with literal expected values. A profile's name feeds its slug, its initial and one
 * environment variable; its id and icon stamp feed the path of its icon. Equality and hashing are
 * tested together, since a QSet needs both to agree on what counts as the same value. Expected
 * paths are built on the home folder that the test support supplies. The tests share no state and
 * can run in any order.
 */
#include "profiles/app_paths.h"
#include "profiles/profile.h"

#include "test_home.h"

#include <QSet>

#include <functional>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// One row of a table test: the text handed to the function and the exact text it must return.
struct TextCase {
    QString input;
    QString expected;
};

// The name is lower-cased, each run of other characters becomes one dash, and no dash is left at
// either end: "  My Client, Inc.  " gives "my-client-inc". Letters and digits of any script count,
// and so do combining marks, so "e" plus U+0301 stays two code points and isn't composed into "é".
// A name with nothing to keep falls back to "profile", so the slug isn't empty.
TEST(Profile, SlugKeepsLettersAndNumbersAndCollapsesTheRest) {
    const QList<TextCase> cases{
        {QStringLiteral("Work"), QStringLiteral("work")},
        {QStringLiteral("  My Client, Inc.  "), QStringLiteral("my-client-inc")},
        {QStringLiteral("Été 2025"), QStringLiteral("été-2025")},
        {QStringLiteral("Client A / Project-B"), QStringLiteral("client-a-project-b")},
        {QStringLiteral("café"), QStringLiteral("café")},
        {QStringLiteral("cafe\u0301"), QStringLiteral("cafe\u0301")},
        {QStringLiteral("Ünïcödé"), QStringLiteral("ünïcödé")},
        {QStringLiteral("日本 チーム"), QStringLiteral("日本-チーム")},
        {QStringLiteral("Привет, Мир"), QStringLiteral("привет-мир")},
        {QStringLiteral("İstanbul"), QStringLiteral("i\u0307stanbul")},
        {QStringLiteral("Team\U0001F680Rocket"), QStringLiteral("team-rocket")},
        {QStringLiteral("\U0001F469\u200D\U0001F4BB Dev"), QStringLiteral("dev")},
        {QStringLiteral("Build \u0663"), QStringLiteral("build-\u0663")},
        {QStringLiteral("\U0001F680"), QStringLiteral("profile")},
        {QString(), QStringLiteral("profile")},
        {QStringLiteral("---"), QStringLiteral("profile")},
        {QStringLiteral("   "), QStringLiteral("profile")},
        {QStringLiteral("___"), QStringLiteral("profile")},
    };
    for (const TextCase& c : cases) {
        Profile profile;
        profile.name = c.input;
        EXPECT_EQ(profile.slug(), c.expected) << c.input.toStdString();
    }
}

// The limit counts UTF-8 bytes, not characters, and the cut never splits a letter. "é" takes 2
// bytes, so 119 of them (238 bytes) fit in 239 and a 120th would need 240. "e" with its combining
// mark takes 3, so 79 pairs (237 bytes) fit. In the last row byte 239 would be the dash after the
// 238 letters, so it is dropped as well.
TEST(Profile, ALongNameGivesASlugThatFitsAFileName) {
    const struct {
        const char* what;
        QString name;
        QString expected;
    } cases[] = {
        {"ASCII", QString(300, u'a'), QString(239, u'a')},
        {"exactly the bound", QString(239, u'b'), QString(239, u'b')},
        {"two-byte letters cut whole", QString(200, u'é'), QString(119, u'é')},
        {"a combining mark stays with its letter", QStringLiteral("e\u0301").repeated(100),
         QStringLiteral("e\u0301").repeated(79)},
        {"no dash left at the cut", QString(238, u'c') + QStringLiteral(" and more"), QString(238, u'c')},
    };
    for (const auto& c : cases) {
        Profile profile;
        profile.name = c.name;
        EXPECT_EQ(profile.slug(), c.expected) << c.what;
        EXPECT_LE(profile.slug().toUtf8().size(), maxSlugBytes) << c.what;
        // The expected answer can be worked out from the raw name because in these rows the slug,
        // before any cut, has as many bytes as the name. A row with characters that collapse or
        // fall away would need its own expected value.
        EXPECT_EQ(isSlugShortened(c.name), c.name.size() > 239 || c.name.toUtf8().size() > 239) << c.what;
    }
    EXPECT_FALSE(isSlugShortened(QStringLiteral("Work")));
}

// Leading spaces, tabs and Unicode spaces such as U+00A0 are skipped, but a newline is not, so
// "\nline" gives "\n". The first character is a whole visible one: a letter with its combining
// mark, or a joined emoji sequence. Upper-casing may lengthen it, as "ß" becomes "SS", so callers
// can't count on a single QChar. A blank name gives "?".
TEST(Profile, InitialIsTheFirstCharacterUpperCased) {
    const QList<TextCase> cases{
        {QStringLiteral("  ann"), QStringLiteral("A")},
        {QStringLiteral("\tzed\t"), QStringLiteral("Z")},
        {QString(), QStringLiteral("?")},
        {QStringLiteral("   "), QStringLiteral("?")},
        {QStringLiteral("ßeta"), QStringLiteral("SS")},
        {QStringLiteral("1st"), QStringLiteral("1")},
        {QStringLiteral("\nline"), QStringLiteral("\n")},
        {QStringLiteral("e\u0301clair"), QStringLiteral("E\u0301")},
        {QStringLiteral("\u00A0\u2003ñu"), QStringLiteral("Ñ")},
        {QStringLiteral("\uFB01le"), QStringLiteral("FI")},
        {QStringLiteral(" \U0001F680 launch"), QStringLiteral("\U0001F680")},
        {QStringLiteral("\U0001F469\u200D\U0001F4BB"), QStringLiteral("\U0001F469\u200D\U0001F4BB")},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(profileInitial(c.input), c.expected) << c.input.toStdString();
}

// Entries apply in list order, so the second "A" replaces the first. A blank key is skipped, yet "
// B " keeps its spaces because keys aren't trimmed. The two fixed variables win over the user's
// entries: "/elsewhere" gives way to codeDir.
TEST(Profile, EnvironmentKeepsOrderRulesAndFixedVariables) {
    Profile profile;
    profile.name = QStringLiteral("Work");
    profile.codeDir = QStringLiteral("/code/work");
    profile.env = {
        {QUuid::createUuid(), QStringLiteral("A"), QStringLiteral("1")},
        {QUuid::createUuid(), QStringLiteral(" "), QStringLiteral("x")},
        {QUuid::createUuid(), QStringLiteral("A"), QStringLiteral("2")},
        {QUuid::createUuid(), QStringLiteral("CLAUDE_CONFIG_DIR"), QStringLiteral("/elsewhere")},
        {QUuid::createUuid(), QStringLiteral(" B "), QStringLiteral("spaced")},
    };
    const QMap<QString, QString> expected{
        {QStringLiteral("A"), QStringLiteral("2")},
        {QStringLiteral(" B "), QStringLiteral("spaced")},
        {QStringLiteral("CLAUDE_CONFIG_DIR"), QStringLiteral("/code/work")},
        {QStringLiteral("QUORVEL_PROFILE"), QStringLiteral("Work")},
    };
    EXPECT_EQ(profile.environment(), expected);
}

TEST(Profile, EqualityCoversEveryField) {
    Profile a;
    a.id = QUuid::createUuid();
    Profile b = a;
    EXPECT_EQ(a, b);
    b.notes = QStringLiteral("changed");
    EXPECT_NE(a, b);

    // These differ in id alone, so two variables with the same key and value are still distinct
    // entries.
    const EnvVar x{QUuid::createUuid(), QStringLiteral("K"), QStringLiteral("V")};
    const EnvVar y{QUuid::createUuid(), QStringLiteral("K"), QStringLiteral("V")};
    EXPECT_NE(x, y);
}

// Equal values hash alike, and sets keep every value that differs in any one field.
TEST(Profile, HashingFollowsEquality) {
    Profile base;
    base.id = QUuid::createUuid();
    base.name = QStringLiteral("Work");
    // One variable must be present, because a change below edits env.first().
    base.env = {{QUuid::createUuid(), QStringLiteral("K"), QStringLiteral("V")}};
    // Each entry alters one field to a value different from the one in base. The empty
    // importedFrom and the 0.0 stamp show that a value which is set but empty or zero is not equal
    // to an unset one. A new field of Profile needs an entry here, or leaving it out of the
    // comparison would go unnoticed.
    const QList<std::function<void(Profile&)>> changes{
        [](Profile& p) { p.id = QUuid::createUuid(); },
        [](Profile& p) { p.name = QStringLiteral("Home"); },
        [](Profile& p) { p.color = ProfileColor::teal; },
        [](Profile& p) { p.symbol = QStringLiteral("star.fill"); },
        [](Profile& p) { p.desktopDir = QStringLiteral("/d"); },
        [](Profile& p) { p.codeDir = QStringLiteral("/c"); },
        [](Profile& p) { p.openAtStart = true; },
        [](Profile& p) { p.notes = QStringLiteral("n"); },
        [](Profile& p) { p.env.first().value = QStringLiteral("W"); },
        [](Profile& p) { p.createdAt = 1.5; },
        [](Profile& p) { p.importedFrom = QString(); },
        [](Profile& p) { p.customIconStamp = 0.0; },
        [](Profile& p) { p.dockIcon = DockIconStyle::claude; },
    };
    QSet<Profile> profiles{base};
    for (const auto& change : changes) {
        Profile changed = base;
        change(changed);
        profiles.insert(changed);
        Profile same = changed;
        // Both calls need the same seed, as hashes are comparable only under one seed. Hashes of
        // unequal profiles aren't compared, since they may collide.
        EXPECT_EQ(qHash(same, 7), qHash(changed, 7));
        profiles.insert(same);
    }
    // The 13 changes and base make 14; the equal copies must add nothing.
    EXPECT_EQ(profiles.size(), changes.size() + 1);

    const EnvVar var = base.env.first();
    EXPECT_EQ(qHash(EnvVar(var)), qHash(var));
    EXPECT_EQ((QSet<EnvVar>{var, var, {var.id, var.key, QStringLiteral("other")}}).size(), 2);
    const ImportCandidate candidate{QStringLiteral("Work"), QStringLiteral("/d"), QStringLiteral("/c")};
    EXPECT_EQ(
        (QSet<ImportCandidate>{candidate, candidate, {candidate.name, candidate.desktopDir, QStringLiteral("/x")}})
            .size(),
        2);
}

TEST(Profile, SymbolsAndColoursAreListedInOrder) {
    // The size is asserted first because first() and last() need a list that isn't empty.
    ASSERT_EQ(Profile::symbols().size(), 30);
    EXPECT_TRUE(Profile::symbols().first().isEmpty());
    EXPECT_EQ(Profile::symbols().last(), QStringLiteral("paperplane.fill"));

    const QList<ProfileColor> colors = allProfileColors();
    ASSERT_EQ(colors.size(), 9);
    EXPECT_EQ(colors.first(), ProfileColor::orange);
    EXPECT_EQ(colors.last(), ProfileColor::graphite);
    EXPECT_EQ(displayName(ProfileColor::graphite), QStringLiteral("Graphite"));
    EXPECT_EQ(profileColorNamed(QStringLiteral("magenta")), std::nullopt);
    // Exact comparison of floats works here because 0.20 falls on a whole step of QColor's 16-bit
    // channels: 0.20 * 65535 = 13107.
    EXPECT_EQ(nsColor(ProfileColor::blue).redF(), 0.20f);

    EXPECT_EQ(allDockIconStyles(), (QList<DockIconStyle>{DockIconStyle::claude, DockIconStyle::badge}));
    EXPECT_EQ(styleLabel(DockIconStyle::claude), QStringLiteral("Claude's original"));
    EXPECT_EQ(styleLabel(DockIconStyle::badge), QStringLiteral("Quorvel badge"));
}

// The stamp alone decides whether there is a path; this test writes no image file. The id appears
// in upper case in the file name although it was parsed from lower case.
TEST(Profile, CustomIconURLNamesTheFileOnlyWhileStamped) {
    Profile profile;
    profile.id = QUuid(QStringLiteral("3f2a9c1b-0000-4000-8000-000000000001"));
    EXPECT_FALSE(profile.customIconURL().has_value());
    profile.customIconStamp = 1700000000.5;
    EXPECT_EQ(
        profile.customIconURL(),
        testsupport::home() +
            QStringLiteral("/Library/Application Support/Quorvel/Icons/3F2A9C1B-0000-4000-8000-000000000001.png"));
}

TEST(AppPaths, LocationsHangOffTheHomeFolder) {
    const QString home = testsupport::home();
    EXPECT_EQ(paths::homeURL(), home);
    EXPECT_EQ(paths::appSupportURL(), home + QStringLiteral("/Library/Application Support"));
    EXPECT_EQ(paths::runtimesURL(), home + QStringLiteral("/Library/Application Support/Quorvel/Runtimes.noindex"));
    EXPECT_EQ(paths::profilesFileURL(), home + QStringLiteral("/Library/Application Support/Quorvel/profiles.json"));
    EXPECT_EQ(paths::launchersURL(), home + QStringLiteral("/Applications/Quorvel Profiles"));
    EXPECT_EQ(paths::claudeCodeDefaultURL(), home + QStringLiteral("/.claude"));
    // The short id is the first eight hex digits in lower case, unlike the upper-case id in icon
    // file names. A null id still gives eight characters.
    EXPECT_EQ(paths::shortId(QUuid(QStringLiteral("3F2A9C1B-1111-4222-8333-444444444444"))),
              QStringLiteral("3f2a9c1b"));
    EXPECT_EQ(paths::shortId(QUuid()), QStringLiteral("00000000"));
}

// The home folder's text is replaced by "~" wherever a path starts with it, without looking for a
// slash after it. So home + "2/x", a sibling of the home folder, gives "~2/x". Other paths come
// back unchanged.
TEST(AppPaths, HomeRelativePathsAreATextPrefixTest) {
    const QString home = testsupport::home();
    EXPECT_EQ(paths::homeRelative(home + QStringLiteral("/.claude/settings.json")),
              QStringLiteral("~/.claude/settings.json"));
    EXPECT_EQ(paths::homeRelative(home), QStringLiteral("~"));
    EXPECT_EQ(paths::homeRelative(home + QStringLiteral("2/x")), QStringLiteral("~2/x"));
    EXPECT_EQ(paths::homeRelative(QStringLiteral("/etc/hosts")), QStringLiteral("/etc/hosts"));
}

} // namespace
