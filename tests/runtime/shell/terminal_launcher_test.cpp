/*
 * Checks the script that starts Claude Code in a terminal window and the launcher that writes this
 * script and hands it over. The script tests compare the text line by line or run it with zsh and
 * compare the exact output. The launcher tests first set the terminal program and the beep
 * handler, then launch, then wait, because the result arrives only after the call has returned. A
 * recorder takes the terminal's place and shows which arguments and environment it was given.
 */
#include "runtime/shell/terminal_launcher.h"

#include "platform/file_ops.h"
#include "platform/system_beep.h"
#include "platform/tools.h"
#include "profiles/app_paths.h"
#include "profiles/profile.h"
#include "runtime/claude/claude_locator.h"
#include "runtime/shell/profile_variables.h"

#include "hang_deadline.h"
#include "scoped_variable.h"
#include "shell_run.h"
#include "test_home.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// The id is fixed, so the script's file name can be predicted. The folders don't depend on the
// name, so two calls with different names give the same `codeDir`.
Profile makeProfile(const QString& name) {
    Profile profile;
    profile.id = QUuid(QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001"));
    profile.name = name;
    profile.codeDir = testsupport::home() + QStringLiteral("/profiles/a/code");
    profile.desktopDir = testsupport::home() + QStringLiteral("/profiles/a/desktop");
    return profile;
}

// The two lines treat a single quote differently. For `Ann's $HOME` the title becomes `Anns
// $HOME`, while the heading keeps the quote by closing the string, adding `\'` and opening it
// again. `$HOME` stays literal in both.
TEST(TerminalScript, TitleDropsQuotesAndEverythingElseIsQuoted) {
    Profile profile = makeProfile(QStringLiteral("Ann's $HOME"));
    const QString script = terminalScript(profile, std::nullopt);
    const QStringList lines = script.split(u'\n');
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines.first(), QStringLiteral("#!/bin/zsh -il"));
    EXPECT_TRUE(lines.contains(QStringLiteral("printf '\\033]0;%s\\007' 'Claude Code · Anns $HOME'")));
    EXPECT_TRUE(lines.contains(QStringLiteral("cd '") + testsupport::home() + u'\''));
    EXPECT_TRUE(lines.contains(QStringLiteral("echo -E 'Claude Code — profile: Ann'\\''s $HOME'")));
    // The text ends with a line break, so the last item of the split is empty and the command is
    // third from the end. Without a known path it is the bare name, left to the shell to find. The
    // shell started after it keeps the window usable once Claude Code has ended.
    EXPECT_EQ(lines.at(lines.size() - 3), QStringLiteral("'claude'"));
    EXPECT_EQ(lines.at(lines.size() - 2), QStringLiteral("exec zsh -il"));
    EXPECT_TRUE(script.endsWith(u'\n'));

    EXPECT_TRUE(terminalScript(profile, QStringLiteral("/opt/it's/claude"))
                    .contains(QStringLiteral("\n'/opt/it'\\''s/claude'\n")));
}

// The title is an argument of `printf` and not part of its format, so `%`, backslashes and shell
// syntax in a name come out as typed.
TEST(TerminalScript, TheTitleShowsTheNameAsTypedAndEndsItsSequence) {
    for (const QString& name :
         {QStringLiteral("100% sure"), QStringLiteral("a\\cb \\n %s"), QStringLiteral("$HOME `id` $(id) \"x\"")}) {
        const QStringList lines = terminalScript(makeProfile(name), std::nullopt).split(u'\n');
        const auto title = std::find_if(lines.cbegin(), lines.cend(),
                                        [](const QString& line) { return line.startsWith(QStringLiteral("printf ")); });
        ASSERT_NE(title, lines.cend());
        // `-f` skips the startup files, so the output is that of the title line alone.
        const testsupport::ShellResult result =
            testsupport::runClean(QStringLiteral("/usr/bin/zsh"), {QStringLiteral("-fc"), *title});
        EXPECT_EQ(result.exitCode, 0) << name.toStdString();
        // `\a` is the same byte as the `\007` in the script. It ends the title sequence, without
        // which the terminal would take the text that follows as part of the title.
        EXPECT_EQ(QString::fromUtf8(result.output), QStringLiteral("\033]0;Claude Code · ") + name + u'\a')
            << name.toStdString();
    }
}

// Names also arrive from another machine by sync: none may set the window's title, clear the screen or send the
// terminal any other sequence, whether through C0 controls, DEL or C1 controls (CSI, OSC, ST).
TEST(TerminalScript, NoControlCharacterOfTheNameReachesTheTerminal) {
    // The `_s` literal carries its length, so the NUL in the middle doesn't cut the name short.
    const QString name = u"Ann\x1b]0;owned\x07\u009b2J\x7f\x08\x00\x0e!\r\nline\ttab\u0085next\u009d\u009c end é"_s;
    // Only the control characters go, and the printable rest of a sequence stays: ESC `]0;owned`
    // BEL leaves `]0;owned`, and U+009B `2J` leaves `2J`. CR LF becomes one space, as do the tab
    // and U+0085, so words don't run together.
    const QString shown = u"Ann]0;owned2J! line tab next end é"_s;
    const QString recorder = testsupport::writeRecorder(testsupport::makeFolder(testsupport::home() + u"/rec"_s));
    const QString script = terminalScript(makeProfile(name), recorder);

    const QStringList lines = script.split(u'\n');
    // Gives an empty string when no line starts this way, so a missing line fails the assertion
    // below instead of passing the loop unseen.
    const auto printed = [&lines](const QString& start) {
        const auto line =
            std::find_if(lines.cbegin(), lines.cend(), [&](const QString& l) { return l.startsWith(start); });
        return line == lines.cend() ? QString() : *line;
    };
    for (const QString& line : {printed(u"printf "_s), printed(u"echo "_s)}) {
        ASSERT_FALSE(line.isEmpty());
        // The title's own escape is written in the script as the text `\033`, so even that line
        // holds no raw control character.
        for (const QChar c : line)
            EXPECT_FALSE(c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f))
                << line.toStdString() << " holds U+" << std::hex << unsigned(c.unicode());
    }

    // Run for real, it prints only the title's own sequence and the heading, and still runs Claude Code.
    const QString path = testsupport::home() + u"/terminal.command"_s;
    testsupport::writeFile(path, script.toUtf8());
    // The script is started directly by its path and needs the execute bit for its `#!` line to
    // count.
    files::setMode(path, 0700);
    const testsupport::ShellResult result = testsupport::runClean(path, {});
    EXPECT_EQ(result.exitCode, 0);
    // The output is compared as a whole, so any further sequence would fail here. The title adds
    // no line break; the single one comes from the heading's `echo`.
    EXPECT_EQ(QString::fromUtf8(result.output),
              u"\x1b]0;Claude Code · "_s + shown + u"\x07"_s + u"Claude Code — profile: "_s + shown + u'\n');
    const QMap<QString, QString> env =
        testsupport::parseEnvironment(testsupport::readFile(testsupport::home() + u"/rec/env"_s));
    EXPECT_EQ(env.value(u"CLAUDE_CONFIG_DIR"_s), makeProfile(name).codeDir);
}

TEST(TerminalLauncher, WritesTheScriptAndHandsItToTheTerminal) {
    const QString recorderFolder = testsupport::makeFolder(testsupport::home() + QStringLiteral("/rec"));
    tools::setPath(tools::Tool::terminal, testsupport::writeRecorder(recorderFolder));
    // Gives the locator an executable `claude` to find on a machine that has none installed.
    const QString claude = testsupport::home() + QStringLiteral("/.local/bin/claude");
    testsupport::writeFile(claude, "#!/bin/sh\n");
    files::setMode(claude, 0755);
    int beeps = 0;
    setSystemBeepHandler([&beeps] { ++beeps; });
    // We were started from another profile's terminal, whose script set its key, its PATH and the session's HOME.
    Profile other = makeProfile(QStringLiteral("Other"));
    // Its own id makes this a different profile from the one launched below. Its variables are set
    // in this process next, as if we had been started from its terminal.
    other.id = QUuid(QStringLiteral("BBBBBBBB-0000-4000-8000-000000000002"));
    other.env = {{QUuid::createUuid(), QStringLiteral("ANTHROPIC_API_KEY"), QStringLiteral("other's key")}};
    const testsupport::ScopedVariable key("ANTHROPIC_API_KEY", QStringLiteral("other's key"));
    const testsupport::ScopedVariable folder("CLAUDE_CONFIG_DIR", other.codeDir);
    const testsupport::ScopedVariable terminal("QUORVEL_PROFILE", other.name);
    const testsupport::ScopedVariable path("PATH", QStringLiteral("/other/bin"));
    // The record names what the other profile set. The first two and the last must disappear from
    // the terminal's environment, whereas `HOME` and `PATH` must be replaced by the session's
    // values, as a terminal can't do without them.
    const testsupport::ScopedVariable record(
        profileVariablesKey, QStringLiteral("ANTHROPIC_API_KEY CLAUDE_CONFIG_DIR HOME PATH QUORVEL_PROFILE"));
    // This name isn't in the record, so it must be passed on unchanged.
    const testsupport::ScopedVariable unrelated("QUORVEL_TEST_UNRELATED", QStringLiteral("kept"));
    QStringList notices;

    const Profile profile = makeProfile(QStringLiteral("Work"));
    QObject context;
    openClaudeCodeInTerminal(profile, {profile, other}, &context,
                             [&notices](const QString& text) { notices.append(text); });
    const QString args = recorderFolder + QStringLiteral("/args");
    // The recorder is a separate process, and its files are complete only once it has ended.
    ASSERT_TRUE(testsupport::waitForRecorderEnd(recorderFolder));

    // The file is named after the short id in lower case: `AAAAAAAA-0000-…` gives
    // `aaaaaaaa.command`.
    const QString script = paths::terminalURL() + QStringLiteral("/aaaaaaaa.command");
    // It carries the profile's variables.
    EXPECT_EQ(files::mode(script), 0700u);
    EXPECT_EQ(files::mode(paths::terminalURL()), 0700u);
    // Nothing in this test creates the folder, so the launch must have done so.
    EXPECT_TRUE(files::isFolder(profile.codeDir));
    // A `claude` installed on the machine comes before the one in the test home; either way the script names it.
    const std::optional<QString> found = claudeCLIPath();
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(QString::fromUtf8(testsupport::readFile(script))
                    .contains(QStringLiteral("\n'") + *found + QStringLiteral("'\n")));
    // Each argument ends with a NUL, so the lengths are given: `-e` and its NUL are 3 bytes. The
    // terminal gets just this option and the script's path.
    EXPECT_EQ(testsupport::readFile(args), QByteArray("-e\0", 3) + script.toUtf8() + QByteArray("\0", 1));
    const QMap<QString, QString> env =
        testsupport::parseEnvironment(testsupport::readFile(recorderFolder + QStringLiteral("/env")));
    // Not even the launched profile's own values may be here: the script sets them itself when it
    // runs in the terminal.
    for (const char* name : {"ANTHROPIC_API_KEY", "CLAUDE_CONFIG_DIR", "QUORVEL_PROFILE", profileVariablesKey})
        EXPECT_FALSE(env.contains(QString::fromLatin1(name))) << name;
    // The session's own PATH and HOME, never none.
    EXPECT_EQ(env.value(QStringLiteral("HOME")), testsupport::home());
    EXPECT_FALSE(env.value(QStringLiteral("PATH")).isEmpty());
    EXPECT_FALSE(env.value(QStringLiteral("PATH")).contains(QStringLiteral("/other/bin")));
    EXPECT_EQ(env.value(QStringLiteral("QUORVEL_TEST_UNRELATED")), QStringLiteral("kept"));
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(notices.isEmpty());
}

TEST(TerminalLauncher, SaysSoWhenThereIsNoTerminalProgram) {
    // The path leads to no file. It contains spaces and must appear unchanged in the notice.
    tools::setPath(tools::Tool::terminal, testsupport::home() + QStringLiteral("/no terminal here"));
    int beeps = 0;
    setSystemBeepHandler([&beeps] { ++beeps; });
    QStringList notices;

    const Profile profile = makeProfile(QStringLiteral("Work"));
    QObject context;
    openClaudeCodeInTerminal(profile, {profile}, &context, [&notices](const QString& text) { notices.append(text); });
    // The wait keeps the event loop running, which the notice needs in order to arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); }, testsupport::hangDeadlineMs));
    EXPECT_EQ(notices, QStringList{QStringLiteral("Couldn't open Claude Code for “Work” in a terminal: no terminal "
                                                  "program was found (") +
                                   testsupport::home() + QStringLiteral("/no terminal here).")});
    // The notice waits for the main window; the beep answers a click in the menu-bar window now.
    EXPECT_EQ(beeps, 1);
}

TEST(TerminalLauncher, BeepsWhenTheScriptCannotBeWritten) {
    const QString recorderFolder = testsupport::makeFolder(testsupport::home() + QStringLiteral("/rec"));
    tools::setPath(tools::Tool::terminal, testsupport::writeRecorder(recorderFolder));
    tools::setPath(tools::Tool::loginShell, QStringLiteral("/bin/false"));
    // A plain file at this path prevents the folder from being created, so the script can't be
    // written.
    testsupport::writeFile(paths::terminalURL(), "a file where the folder should be");
    int beeps = 0;
    setSystemBeepHandler([&beeps] { ++beeps; });

    const Profile profile = makeProfile(QStringLiteral("Work"));
    QObject context;
    // Here the beep is the only answer; a notice would fail the test at once.
    openClaudeCodeInTerminal(profile, {profile}, &context,
                             [](const QString&) { ADD_FAILURE() << "no notice expected"; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return beeps == 1; }, testsupport::hangDeadlineMs));
    // Without a script the terminal must not be started, so the recorder has left no arguments.
    EXPECT_FALSE(QFile::exists(recorderFolder + QStringLiteral("/args")));
}

} // namespace
