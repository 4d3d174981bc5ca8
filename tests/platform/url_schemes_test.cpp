#include "platform/url_schemes.h"

#include "fixture_app.h"
#include "test_home.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testsupport;

namespace {

const QString scheme = QStringLiteral("claude");

TEST(UrlSchemes, TheDefaultAppIsTheBundleOfTheEntryTheListNames) {
    EXPECT_FALSE(schemes::defaultApplication(scheme));

    // An entry another program wrote, running an executable inside a bundle.
    const QString app = makeFixtureApp(home() + QStringLiteral("/Apps with space"));
    const QString applications = home() + QStringLiteral("/.local/share/applications");
    writeFile(applications + QStringLiteral("/theirs.desktop"),
              "[Desktop Entry]\nType=Application\nName=Claude\nExec=\"" + app.toUtf8() +
                  "/Contents/MacOS/Claude\" %u\n");
    writeFile(home() + QStringLiteral("/.config/mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/claude=missing.desktop;theirs.desktop;\n");
    EXPECT_EQ(schemes::defaultApplication(scheme), app);

    // A hidden entry counts as deleted.
    writeFile(applications + QStringLiteral("/theirs.desktop"), "[Desktop Entry]\nHidden=true\nExec=/bin/true\n");
    EXPECT_FALSE(schemes::defaultApplication(scheme));

    // Setting the default writes an entry of our own that says which bundle it stands for.
    schemes::setDefaultApplication(app, scheme);
    EXPECT_EQ(schemes::defaultApplication(scheme), app);
    const QByteArray entry =
        readFile(applications + QStringLiteral("/quorvel-handler-com.anthropic.claudefordesktop.desktop"));
    EXPECT_TRUE(entry.contains("MimeType=x-scheme-handler/claude;\n"));
    EXPECT_TRUE(entry.contains("Exec=\"" + app.toUtf8() + "/Contents/MacOS/Claude\" %u\n"));

    // A program that is not a bundle stands for itself.
    schemes::setDefaultApplication(QStringLiteral("/bin/true"), scheme);
    EXPECT_EQ(schemes::defaultApplication(scheme), QStringLiteral("/bin/true"));
}

} // namespace
