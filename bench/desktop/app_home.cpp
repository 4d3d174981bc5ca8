#include "app_home.h"

#include "bench_profiles.h"
#include "fixture_app.h"

namespace quorvel::bench {

void prepareAppHome(const QString& home) {
    testsupport::makeFixtureApp(home + QStringLiteral("/Applications"));
    storeProfiles({QStringLiteral("Work"), QStringLiteral("Home"), QStringLiteral("Client")});
}

} // namespace quorvel::bench
