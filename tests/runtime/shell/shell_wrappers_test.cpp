/*
 * Checks the command scripts that give each profile its own `claude-…` command. The tests build
 * profiles in memory, let `syncShellWrappers` bring the bin folder in line with the list, and then
 * look at the files left there. `claudeCommandName` supplies the expected names, since a name
 * depends on the whole list and not on one profile. The last two tests run a written script with a
 * recorder program in place of Claude and read back the arguments and environment it received.
 */
#include "runtime/shell/shell_wrappers.h"

#include "platform/file_ops.h"
#include "profiles/app_paths.h"
#include "profiles/profile.h"
#include "runtime/app_copy/runtime_manager.h"

#include "shell_run.h"
#include "test_home.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Both folders are built from the id, so profiles with equal names but different ids still have
// separate folders. `env` is left as it is by default; tests that need variables set it
// afterwards.
Profile makeProfile(const QString& name, const QString& id) {
    Profile profile;
    profile.id = QUuid(id);
    profile.name = name;
    profile.desktopDir = testsupport::home() + QStringLiteral("/p/") + id + QStringLiteral("/desktop");
    profile.codeDir = testsupport::home() + QStringLiteral("/p/") + id + QStringLiteral("/code");
    return profile;
}

// The first eight digits, in lower case, are the short id: `aaaaaaaa` for this one and `bbbbbbbb`
// for the next.
const QString idA = QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001");
const QString idB = QStringLiteral("BBBBBBBB-0000-4000-8000-000000000002");

// Hidden files are listed too, so a leftover dot file would fail the comparisons. Sorting makes
// the result independent of the order the folder gives.
QStringList binEntries() {
    QStringList names = QDir(paths::binURL()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

TEST(ShellWrappers, CommandNamesGetTheShortIdOnlyWhenSlugsCollide) {
    const Profile work = makeProfile(QStringLiteral("Work"), idA);
    const Profile lower = makeProfile(QStringLiteral("work"), idB);
    const Profile other = makeProfile(QStringLiteral("Job"), idB);
    EXPECT_EQ(claudeCommandName(work, {work, lower}), QStringLiteral("claude-work-aaaaaaaa"));
    EXPECT_EQ(claudeCommandName(lower, {work, lower}), QStringLiteral("claude-work-bbbbbbbb"));
    EXPECT_EQ(claudeCommandName(work, {work, other}), QStringLiteral("claude-work"));
    // The same profile listed twice has one id, so it doesn't collide with itself and gets no
    // suffix.
    EXPECT_EQ(claudeCommandName(work, {work, work}), QStringLiteral("claude-work"));
}

TEST(ShellWrappers, SyncWritesOneScriptPerProfileAndDeletesStaleOnes) {
    // The sweep goes by the `claude-` prefix and not by content: `claude-mine` goes although no
    // profile ever had that name, while `other-tool` stays.
    testsupport::writeFile(paths::binURL() + QStringLiteral("/claude-work"), "old");
    testsupport::writeFile(paths::binURL() + QStringLiteral("/claude-mine"), "the user's");
    testsupport::writeFile(paths::binURL() + QStringLiteral("/other-tool"), "kept");
    const Profile work = makeProfile(QStringLiteral("Work"), idA);
    const Profile lower = makeProfile(QStringLiteral("work"), idB);

    syncShellWrappers({work, lower});
    EXPECT_EQ(binEntries(), (QStringList{QStringLiteral("claude-work-aaaaaaaa"), QStringLiteral("claude-work-bbbbbbbb"),
                                         QStringLiteral("other-tool")}));
    // They carry the profiles' variables: the owner's alone, and so is their folder, though it was open before.
    EXPECT_EQ(files::mode(paths::binURL() + QStringLiteral("/claude-work-aaaaaaaa")), 0700u);
    EXPECT_EQ(files::mode(paths::binURL()), 0700u);

    // The id stays and only the name changes. Both old scripts must go, and the new one needs no
    // suffix because its slug now stands alone.
    Profile renamed = work;
    renamed.name = QStringLiteral("Job");
    syncShellWrappers({renamed});
    EXPECT_EQ(binEntries(), (QStringList{QStringLiteral("claude-job"), QStringLiteral("other-tool")}));

    // An empty list is valid input and removes the last wrapper, but still nothing without the
    // prefix.
    syncShellWrappers({});
    EXPECT_EQ(binEntries(), QStringList{QStringLiteral("other-tool")});
}

TEST(ShellWrappers, AProfileWithAVeryLongNameStillGetsItsCommand) {
    // Two such profiles share their slug, so both names carry the short id as well.
    const Profile first = makeProfile(QString(300, u'é'), idA);
    // 300 times `é` is 600 bytes in UTF-8, far above the 255 a file name may have. The added `!`
    // makes the names differ while the slugs stay equal.
    const Profile second = makeProfile(QString(300, u'é') + QStringLiteral("!"), idB);
    syncShellWrappers({first, second});
    const QStringList entries = binEntries();
    ASSERT_EQ(entries.size(), 2);
    // The entries are sorted and `idA` sorts before `idB`, so the expected order is first, then
    // second.
    EXPECT_EQ(entries,
              (QStringList{claudeCommandName(first, {first, second}), claudeCommandName(second, {first, second})}));
    for (const QString& entry : entries) {
        // The limit counts encoded bytes, not characters, hence the conversion before measuring.
        EXPECT_LE(QFile::encodeName(entry).size(), 255);
        EXPECT_EQ(files::mode(paths::binURL() + u'/' + entry), 0700u);
    }
}

TEST(ShellWrappers, SyncRefreshesProfileConfigOnlyOfExistingCopies) {
    const Profile withCopy = makeProfile(QStringLiteral("One"), idA);
    const Profile without = makeProfile(QStringLiteral("Two"), idB);
    // The existence of this folder is what marks a profile as having a copy.
    files::createFolders(RuntimeManager::copyAppPath(withCopy));
    syncShellWrappers({withCopy, without});
    EXPECT_EQ(files::mode(RuntimeManager::copyFolder(withCopy) + QStringLiteral("/profile.sh")), 0600u);
    // A sync must not create the folder as a side effect, or the profile would seem to have the
    // beginnings of a copy.
    EXPECT_FALSE(files::exists(RuntimeManager::copyFolder(without)));
}

TEST(ShellWrappers, WrapperRunsClaudeWithTheProfileEnvironmentAndArguments) {
    // One text with a single quote, a variable, both forms of command substitution and a line
    // break. It serves as name, variable value and argument, so each of these paths through the
    // script has to quote it.
    const QString hostile = QStringLiteral("it's $HOME `touch INJECTED` $(touch INJECTED)\nline two; touch INJECTED");
    Profile profile = makeProfile(hostile, idA);
    // The last two names aren't valid shell variable names. They must be left out without stopping
    // the script or the valid `TOKEN`.
    profile.env = {
        {QUuid::createUuid(), QStringLiteral("TOKEN"), hostile},
        {QUuid::createUuid(), QStringLiteral("BAD-NAME"), QStringLiteral("x")},
        {QUuid::createUuid(), QStringLiteral("A B"), QStringLiteral("x")},
    };
    syncShellWrappers({profile});
    const QString wrapper = paths::binURL() + u'/' + claudeCommandName(profile, {profile});
    const QString recorder =
        testsupport::writeRecorder(testsupport::makeFolder(testsupport::home() + QStringLiteral("/rec")));

    const testsupport::ShellResult result =
        testsupport::runClean(wrapper, {QStringLiteral("--flag"), QStringLiteral("two words"), hostile},
                              {{QStringLiteral("QUORVEL_CLAUDE"), recorder}});
    ASSERT_EQ(result.exitCode, 0);

    const QMap<QString, QString> env =
        testsupport::parseEnvironment(testsupport::readFile(testsupport::home() + QStringLiteral("/rec/env")));
    EXPECT_EQ(env.value(QStringLiteral("CLAUDE_CONFIG_DIR")), profile.codeDir);
    EXPECT_EQ(env.value(QStringLiteral("QUORVEL_PROFILE")), hostile);
    EXPECT_EQ(env.value(QStringLiteral("TOKEN")), hostile);
    EXPECT_FALSE(env.contains(QStringLiteral("BAD-NAME")));
    // What it set is on record, for a Quorvel started from here to leave out of other profiles' processes.
    EXPECT_EQ(env.value(QStringLiteral("QUORVEL_PROFILE_VARIABLES")),
              QStringLiteral("CLAUDE_CONFIG_DIR QUORVEL_PROFILE TOKEN"));
    // The arguments are separated by NUL, so the line break inside the third one doesn't split it.
    // `mid` leaves out the empty piece after the last NUL.
    const QList<QByteArray> args = testsupport::readFile(testsupport::home() + QStringLiteral("/rec/args")).split('\0');
    EXPECT_EQ(args.mid(0, 3), (QList<QByteArray>{"--flag", "two words", hostile.toUtf8()}));
    EXPECT_FALSE(QFile::exists(testsupport::home() + QStringLiteral("/INJECTED")));
}

TEST(ShellWrappers, EmptyOverrideFallsBackToTheSearchPath) {
    const Profile profile = makeProfile(QStringLiteral("Work"), idA);
    syncShellWrappers({profile});
    const QString folder = testsupport::makeFolder(testsupport::home() + QStringLiteral("/.local/bin"));
    // The recorder must be called `claude` to be found by name. It writes its records beside
    // itself, which is why `args` is read from this same folder.
    QFile::rename(testsupport::writeRecorder(folder), folder + QStringLiteral("/claude"));

    const testsupport::ShellResult result =
        testsupport::runClean(paths::binURL() + QStringLiteral("/claude-work"), {QStringLiteral("x")},
                              {{QStringLiteral("QUORVEL_CLAUDE"), QString()}});
    ASSERT_EQ(result.exitCode, 0);
    // The explicit length keeps the closing NUL, which a plain C string would lose.
    EXPECT_EQ(testsupport::readFile(folder + QStringLiteral("/args")), QByteArray("x\0", 2));
}

} // namespace
