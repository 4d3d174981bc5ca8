#include "engine_fixture.h"
#include "leftover_processes.h"
#include "test_home.h"

#include <QFile>

#include <gmock/gmock.h>

#include <csignal>

using namespace quorvel;
using namespace quorvel::testsupport;

namespace {

// The fixture built and destroyed by hand, as gtest does around a test body.
class BareEngineTest final : public EngineTest {
public:
    void TestBody() override {}

    qint32 openWithoutRecord() {
        const Profile profile = addProfile(QStringLiteral("Work"));
        startEngine().open(profile);
        const std::optional<RunningApplication> app = waitUntilRunning(profile);
        if (!app || !waitForFixtureRecord(app->processIdentifier))
            return 0;
        // As if the test ended before the new process got as far as writing its record.
        QFile::remove(fixtureRecordFolder() + QStringLiteral("/%1.record").arg(app->processIdentifier));
        return app->processIdentifier;
    }
};

TEST(EngineFixtureTest, EndsAClaudeThatWroteNoRecordYetWhenTheTestEnds) {
    auto fixture = std::make_unique<BareEngineTest>();
    const qint32 pid = fixture->openWithoutRecord();
    ASSERT_NE(pid, 0);
    ASSERT_THAT(processesUsing(home()), ::testing::Contains(pid));

    fixture.reset();
    EXPECT_THAT(processesUsing(home()), ::testing::IsEmpty());
    EXPECT_NE(::kill(pid, 0), 0);
}

} // namespace
