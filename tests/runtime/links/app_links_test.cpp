#include "runtime/links/app_links.h"

#include "platform/file_ops.h"
#include "platform/linux/desktop_entry.h"
#include "platform/main_bundle.h"
#include "platform/url_schemes.h"

#include "fixture_app.h"
#include "test_home.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quorvel;
using namespace quorvel::testsupport;

namespace {

const QString scheme = QString::fromLatin1(appLinkScheme);

ino_t inodeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

TEST(AppLinks, TheRunningBundleTakesOverItsLinksFromWhereverItWasBefore) {
    const QString list = home() + QStringLiteral("/.config/mimeapps.list");
    files::tryRemoveItem(list);
    claimAppLinks();
    EXPECT_EQ(schemes::defaultApplication(scheme), mainBundlePath());

    // The install registered the app where it lay then; it has been moved since.
    const QString before =
        makeFixtureApp(home() + QStringLiteral("/Old Place"),
                       {.name = QStringLiteral("Quorvel"), .bundleIdentifier = QStringLiteral("com.quorvel.app")});
    schemes::setDefaultApplication(before, scheme);
    const QString claude = makeFixtureApp(home() + QStringLiteral("/Applications"));
    schemes::setDefaultApplication(claude, QStringLiteral("claude"));

    claimAppLinks();
    EXPECT_EQ(schemes::defaultApplication(scheme), mainBundlePath());
    // Sign-in links are the switch's business.
    EXPECT_EQ(schemes::defaultApplication(QStringLiteral("claude")), claude);

    // Already the handler: nothing is written again.
    const ino_t written = inodeOf(list);
    ASSERT_NE(written, ino_t(0));
    claimAppLinks();
    EXPECT_EQ(inodeOf(list), written);
    EXPECT_EQ(schemes::defaultApplication(scheme), mainBundlePath());

    // The entry runs this app through a link that each start renews, and keeps a build run in place out of the menu.
    const QString entry =
        home() + QStringLiteral("/.local/share/applications/") +
        desktop::defaultApplications(readFile(list), QStringLiteral("x-scheme-handler/quorvel")).value(0);
    const auto linkTarget = [&] {
        const QMap<QString, QString> keys = desktop::entryKeys(readFile(entry));
        EXPECT_EQ(keys.value(QStringLiteral("NoDisplay")), QStringLiteral("true"));
        return QFileInfo(desktop::execWords(keys.value(QStringLiteral("Exec"))).value(0)).symLinkTarget();
    };
    const QString link = desktop::execWords(desktop::entryKeys(readFile(entry)).value(QStringLiteral("Exec"))).value(0);
    EXPECT_EQ(linkTarget(), QCoreApplication::applicationFilePath());
    files::removeItem(link);
    claimAppLinks();
    EXPECT_EQ(linkTarget(), QCoreApplication::applicationFilePath());
}

} // namespace
