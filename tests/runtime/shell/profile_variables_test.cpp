/*
 * Checks which variables are cleared from an environment that a profile's terminal may have
 * shaped, and what PATH and HOME are given back. The first test compares sets of names from
 * profileVariablesIn, using plain data. The others call inheritedEnvironment, which also consults
 * a login shell: they write startup files or a fake shell into the test's home and point the login
 * shell tool at it beforehand. That tool path outlasts a single call, so each case sets its own.
 */
#include "runtime/shell/profile_variables.h"

#include "platform/search_path.h"
#include "platform/tools.h"
#include "profiles/profile.h"

#include "test_home.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

EnvVar var(const QString& key, const QString& value) {
    return {QUuid::createUuid(), key, value};
}

// The variable that lists, separated by spaces, the names a profile's script has set.
const QString record = QString::fromLatin1(profileVariablesKey);

TEST(ProfileVariables, OnlyWhatAProfilesScriptSetIsClearedAndTheSessionsOwnVariablesStay) {
    const QMap<QString, QString> session{
        {u"PATH"_s, u"/usr/local/bin:/usr/bin:/bin"_s},
        {u"HOME"_s, u"/home/ann"_s},
        {u"HTTPS_PROXY"_s, u"http://office:8080"_s},
        {u"LANG"_s, u"C.UTF-8"_s},
    };
    // Tools assigns the session's own values word for word, as a pasted shell PATH does.
    Profile tools;
    tools.name = u"Tools"_s;
    tools.codeDir = u"/code/tools"_s;
    // Three of these equal the session's values, so a matching value alone cannot tell who set a
    // variable. MY-KEY is no name a shell could export, yet it is cleared when the profile's own
    // list decides.
    tools.env = {var(u"PATH"_s, session.value(u"PATH"_s)), var(u"HOME"_s, session.value(u"HOME"_s)),
                 var(u"HTTPS_PROXY"_s, session.value(u"HTTPS_PROXY"_s)), var(u"MY-KEY"_s, u"x"_s)};
    Profile keys;
    keys.name = u"Keys"_s;
    keys.codeDir = u"/code/keys"_s;
    keys.env = {var(u"ANTHROPIC_API_KEY"_s, u"new key"_s)};
    const QList<Profile> profiles{tools, keys};
    const auto with = [&session](const QMap<QString, QString>& extra) {
        QMap<QString, QString> environment = session;
        environment.insert(extra);
        return environment;
    };
    // Expected in every case, even for an empty environment.
    const QSet<QString> fixed{u"CLAUDE_CONFIG_DIR"_s, u"QUORVEL_PROFILE"_s, record};

    // A record decides alone when there is one: in the third case HTTPS_PROXY stays although Tools
    // assigns it, and an empty record clears nothing extra although Keys assigns a key. Without a
    // record, QUORVEL_PROFILE names the profile whose variables are cleared. With neither, equal
    // values prove nothing and the session keeps them.
    const struct {
        const char* what;
        QMap<QString, QString> ours;
        // Compared as a whole set, so a name too many fails as well. In the malformed record only
        // spaces separate, which leaves "A", tab, "B" as one rejected word; of all the words only
        // _ok is a valid name.
        QSet<QString> cleared;
    } cases[] = {
        {"started by the session, which has the values a profile assigns", session, fixed},
        {"the session's own key, which a profile also assigns", with({{u"ANTHROPIC_API_KEY"_s, u"new key"_s}}), fixed},
        {"from a terminal whose script set the session's values and a key the profile no longer assigns",
         with({{u"QUORVEL_PROFILE"_s, u"Tools"_s},
               {u"OLD_KEY"_s, u"old"_s},
               {record, u"CLAUDE_CONFIG_DIR HOME OLD_KEY PATH QUORVEL_PROFILE"_s}}),
         fixed + QSet<QString>{u"HOME"_s, u"OLD_KEY"_s, u"PATH"_s}},
        {"a record only ever names variables: what no script could export is ignored",
         with({{record, u"  A\tB  $(touch x) LANG=C 9LIVES _ok  "_s}}), fixed + QSet<QString>{u"_ok"_s}},
        {"an empty record", with({{u"QUORVEL_PROFILE"_s, u"Keys"_s}, {record, QString()}}), fixed},
        {"a terminal of an earlier version: what its profile assigns now", with({{u"QUORVEL_PROFILE"_s, u"Tools"_s}}),
         fixed + QSet<QString>{u"PATH"_s, u"HOME"_s, u"HTTPS_PROXY"_s, u"MY-KEY"_s}},
        {"a terminal of an earlier version whose profile is gone", with({{u"QUORVEL_PROFILE"_s, u"Gone"_s}}), fixed},
        {"nothing at all", {}, fixed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(profileVariablesIn(c.ours, profiles), c.cleared) << c.what;
}

// The home of the user database is the test's home (tests/support); the login shell reads the startup files there.
TEST(ProfileVariables, ClearedPathAndHomeComeBackFromTheUserDatabaseAndTheLoginShell) {
    const QMap<QString, QString> terminal{
        {u"PATH"_s, u"/profile/bin"_s},
        {u"HOME"_s, u"/profile/home"_s},
        {u"LANG"_s, u"C.UTF-8"_s},
        {record, u"HOME PATH"_s},
    };
    const QString fallback = searchpath::systemDefault();
    const QStringList defaults = fallback.split(u':');
    // What a `clear` in a logout file prints.
    const QByteArray clear = "printf '\\033[H\\033[2J\\033[3J'\n";
    // Written by the cases that use it; each of them overwrites the script of the one before.
    const QString fake = testsupport::home() + u"/fake-shell"_s;
    struct Case {
        const char* what;
        QString shell;
        QMap<QString, QByteArray> files; // in the home folder
        std::optional<QString> first;    // the folder the PATH begins with; none for the system's default alone
    };
    // The fake shells take the command as their second argument, hence eval "$2". From
    // ".:bin:/from/fake::" the relative and empty entries must go, which puts /from/fake first. A
    // PATH of escape codes holds no usable folder, and output printed without running the command
    // is not taken for a PATH; both leave the system's default.
    const QList<Case> cases{
        {"bash, printing before and after",
         u"/bin/bash"_s,
         {{u".bash_profile"_s, "echo Welcome back\nexport PATH=\"/from/bash:$PATH\"\n"}, {u".bash_logout"_s, clear}},
         u"/from/bash"_s},
        {"zsh, printing before and after",
         u"/usr/bin/zsh"_s,
         {{u".zprofile"_s, "print Welcome back\nexport PATH=\"/from/zsh:$PATH\"\n"}, {u".zlogout"_s, clear}},
         u"/from/zsh"_s},
        {"zsh, whose startup files leave PATH alone", u"/usr/bin/zsh"_s, {}, defaults.first()},
        {"a shell whose PATH has relative entries",
         fake,
         {{u"fake-shell"_s, "#!/bin/sh\nPATH=.:bin:/from/fake::\neval \"$2\"\n"}},
         u"/from/fake"_s},
        {"a shell whose PATH is escape codes",
         fake,
         {{u"fake-shell"_s, "#!/bin/sh\nPATH=\"$(printf '\\033[H')\"\neval \"$2\"\n"}},
         std::nullopt},
        {"a shell that answers without running the command",
         fake,
         {{u"fake-shell"_s, "#!/bin/sh\necho /from/fake\n"}},
         std::nullopt},
        {"no shell", testsupport::home() + u"/no shell here"_s, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Startup files of an earlier case would change the PATH of a later one, above all the zsh
        // case that has none.
        for (const QString& name : {u".bash_profile"_s, u".bash_logout"_s, u".zprofile"_s, u".zlogout"_s})
            QFile::remove(testsupport::home() + u'/' + name);
        for (auto file = c.files.cbegin(); file != c.files.cend(); ++file)
            testsupport::writeFile(testsupport::home() + u'/' + file.key(), file.value());
        // Has to follow the writing, and the fake shell cannot be started without the execute bit.
        // While no case has written it yet, the call fails without effect.
        QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        tools::setPath(tools::Tool::loginShell, c.shell);

        // With no profiles passed, the record in the terminal's environment is what gets PATH and
        // HOME cleared.
        const InheritedEnvironment inherited = inheritedEnvironment(terminal, {});
        EXPECT_TRUE(inherited.cleared.contains(u"PATH"_s));
        // Holds in every case, also without a working shell, since HOME does not depend on the
        // shell's answer.
        EXPECT_EQ(inherited.restored.value(u"HOME"_s), testsupport::home());
        const QStringList path = inherited.restored.value(u"PATH"_s).split(u':');
        if (c.first)
            EXPECT_EQ(path.first(), *c.first) << path.join(u':').toStdString();
        else
            EXPECT_EQ(path.join(u':'), fallback);
        // Never fewer folders than the system's default.
        for (const QString& folder : defaults)
            EXPECT_TRUE(path.contains(folder)) << folder.toStdString() << " in " << path.join(u':').toStdString();
        // The startup files extend $PATH, so the profile's folder would come back here if the
        // login shell were started with the uncleared PATH.
        EXPECT_FALSE(path.contains(u"/profile/bin"_s));
    }

    // Started by the session itself, nothing is cleared that needs giving back.
    EXPECT_TRUE(inheritedEnvironment({{u"PATH"_s, u"/usr/bin"_s}}, {}).restored.isEmpty());
}

// A shell that does not answer within its time limit leaves the system's default.
TEST(ProfileVariables, ASlowLoginShellGivesTheSystemsDefaultPath) {
    const QString shell = testsupport::home() + u"/slow-shell"_s;
    // With exec the sleep takes the shell's place, so ending that one process leaves no child
    // behind. The 60 seconds need only exceed the time limit.
    testsupport::writeFile(shell, "#!/bin/sh\nexec sleep 60\n");
    QFile::setPermissions(shell, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    tools::setPath(tools::Tool::loginShell, shell);
    const InheritedEnvironment inherited =
        inheritedEnvironment({{u"PATH"_s, u"/profile/bin"_s}, {record, u"PATH"_s}}, {});
    EXPECT_EQ(inherited.restored.value(u"PATH"_s), searchpath::systemDefault());
}

} // namespace
