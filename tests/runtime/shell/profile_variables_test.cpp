#include "runtime/shell/profile_variables.h"

#include "platform/tools.h"
#include "profiles/profile.h"

#include "test_home.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

EnvVar var(const QString& key, const QString& value) {
    return {QUuid::createUuid(), key, value};
}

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
    const QSet<QString> fixed{u"CLAUDE_CONFIG_DIR"_s, u"QUORVEL_PROFILE"_s, record};

    const struct {
        const char* what;
        QMap<QString, QString> ours;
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
    testsupport::writeFile(testsupport::home() + u"/.zprofile"_s, "export PATH=\"/from/login/shell:$PATH\"\n");
    const QMap<QString, QString> terminal{
        {u"PATH"_s, u"/profile/bin"_s},
        {u"HOME"_s, u"/profile/home"_s},
        {u"LANG"_s, u"C.UTF-8"_s},
        {record, u"HOME PATH"_s},
    };

    const InheritedEnvironment inherited = inheritedEnvironment(terminal, {});
    EXPECT_TRUE(inherited.cleared.contains(u"PATH"_s));
    EXPECT_TRUE(inherited.cleared.contains(u"HOME"_s));
    EXPECT_EQ(inherited.restored.value(u"HOME"_s), testsupport::home());
    EXPECT_TRUE(inherited.restored.value(u"PATH"_s).startsWith(u"/from/login/shell:"_s))
        << inherited.restored.value(u"PATH"_s).toStdString();
    EXPECT_FALSE(inherited.restored.value(u"PATH"_s).contains(u"/profile/bin"_s));

    // A shell that cannot answer leaves the system's default search path, never none.
    tools::setPath(tools::Tool::zsh, testsupport::home() + u"/no zsh here"_s);
    const InheritedEnvironment fallback = inheritedEnvironment(terminal, {});
    EXPECT_FALSE(fallback.restored.value(u"PATH"_s).isEmpty());
    EXPECT_FALSE(fallback.restored.value(u"PATH"_s).contains(u"/profile/bin"_s));

    // Started by the session itself, nothing is cleared that needs giving back.
    EXPECT_TRUE(inheritedEnvironment({{u"PATH"_s, u"/usr/bin"_s}}, {}).restored.isEmpty());
}

} // namespace
