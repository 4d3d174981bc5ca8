/*
 * Gives a benchmark a temporary home with an installed app and stored profiles, and runs its
 * measurement there. The home is entered before QCoreApplication exists and before the profile
 * store is used, and the process becomes a subreaper before measure can start programs.
 */
#include "app_home.h"

#include "desktop_program.h"
#include "fixture_app.h"
#include "stored_profile.h"
#include "test_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <sys/prctl.h>

namespace quorvel::bench {

void prepareAppHome(const QString& home) {
    testsupport::makeFixtureApp(home + QStringLiteral("/Applications"));
    for (const QString& name : {QStringLiteral("Work"), QStringLiteral("Home"), QStringLiteral("Client")})
        testsupport::addStoredProfile(ProfileStore::shared(), name);
}

int measureInAppHome(int argc, char* argv[], int defaultCount, const std::function<int(int count)>& measure) {
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/quorvel-bench-XXXXXX"));
    if (!root.isValid())
        return 2;
    const QString home = testsupport::enterTemporaryHome(root.path());
    QCoreApplication app(argc, argv);
    // Text that is not a number converts to 0, so "abc" and "-3" both count as 1.
    const int count = argc > 1 ? std::max(QString::fromLocal8Bit(argv[1]).toInt(), 1) : defaultCount;
    // What the programs leave behind comes back here, to be ended with the benchmark.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    prepareAppHome(home);
    const int status = measure(count);
    // Runs before root goes out of scope, so leftover programs are killed before their home is
    // deleted.
    endDescendants();
    return status;
}

} // namespace quorvel::bench
