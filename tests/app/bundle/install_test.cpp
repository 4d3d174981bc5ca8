#include "platform/app_bundle.h"
#include "platform/linux/desktop_entry.h"
#include "platform/url_schemes.h"

#include "test_home.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace quorvel;
using testsupport::home;

namespace {

// Runs the install step as a user would, in this test's home; gives its exit code.
int install() {
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVEL_BUILD_DIR"), QStringLiteral(QUORVEL_BUILD_DIR));
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral("bash"), {QStringLiteral(QUORVEL_SCRIPTS_DIR "/install.sh")});
    if (!script.waitForFinished(60000)) {
        script.kill();
        script.waitForFinished();
        return -1;
    }
    return script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
}

TEST(Install, CopiesTheBundleAndMakesItTheHandlerOfItsLinksKeepingTheOtherDefaults) {
    const QString mimeapps = home() + QStringLiteral("/.config/mimeapps.list");
    testsupport::writeFile(mimeapps, "[Default Applications]\n"
                                     "text/html=firefox.desktop\n"
                                     "x-scheme-handler/quorvel=old-handler.desktop\n"
                                     "\n"
                                     "[Added Associations]\n"
                                     "image/png=viewer.desktop;\n");
    const QString bundle = home() + QStringLiteral("/Applications/Quorvel.app");
    // An earlier install left a file the new build no longer has.
    testsupport::writeFile(bundle + QStringLiteral("/Contents/MacOS/stale-tool"), "old");

    ASSERT_EQ(install(), 0);

    EXPECT_FALSE(QFileInfo::exists(bundle + QStringLiteral("/Contents/MacOS/stale-tool")));
    EXPECT_EQ(bundle::identifier(bundle), QStringLiteral("com.quorvel.app"));
    EXPECT_EQ(bundle::executablePath(bundle), bundle + QStringLiteral("/Contents/MacOS/quorvel"));
    for (const char* tool : {"quorvel", "quorvel-codesign", "quorvel-defaults", "quorvel-handler", "quorvel-iconutil",
                             "quorvel-open", "quorvel-xattr"}) {
        const QFileInfo file(bundle + QStringLiteral("/Contents/MacOS/") + QString::fromLatin1(tool));
        EXPECT_TRUE(file.isFile() && file.isExecutable()) << tool;
    }

    // The desktop now opens quorvel:// links with the installed app.
    EXPECT_EQ(schemes::defaultApplication(QStringLiteral("quorvel")), bundle);
    const QByteArray list = testsupport::readFile(mimeapps);
    EXPECT_EQ(desktop::defaultApplications(list, QStringLiteral("text/html")),
              QStringList{QStringLiteral("firefox.desktop")});
    EXPECT_TRUE(list.contains("image/png=viewer.desktop;")) << list.constData();
    const QStringList handlers = desktop::defaultApplications(list, QStringLiteral("x-scheme-handler/quorvel"));
    ASSERT_FALSE(handlers.isEmpty());
    const QByteArray entry =
        testsupport::readFile(home() + QStringLiteral("/.local/share/applications/") + handlers.first());
    const QMap<QString, QString> keys = desktop::entryKeys(entry);
    EXPECT_EQ(desktop::execWords(keys.value(QStringLiteral("Exec"))),
              (QStringList{bundle + QStringLiteral("/Contents/MacOS/quorvel"), QStringLiteral("%u")}));
    EXPECT_TRUE(
        keys.value(QStringLiteral("MimeType")).split(u';').contains(QStringLiteral("x-scheme-handler/quorvel")));

    // Installing again replaces the copy and leaves one line for the scheme.
    ASSERT_EQ(install(), 0);
    EXPECT_EQ(desktop::defaultApplications(testsupport::readFile(mimeapps), QStringLiteral("x-scheme-handler/quorvel")),
              handlers);
    // Nothing but the app is left in the folder.
    EXPECT_EQ(QDir(home() + QStringLiteral("/Applications"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Quorvel.app")});
}

} // namespace
