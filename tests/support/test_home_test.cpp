/*
 * Checks that homes nest and clean up after themselves. The test program already runs each test in
 * a home of its own, which serves here as the outer one. The tests enter a second home inside it,
 * through a TemporaryHome or by calling a local HomePerTest's handlers by hand, and then expect
 * the outer home back and the inner folder gone.
 */
#include "test_home.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quorvel::testsupport;

namespace {

// Compares each place a home is looked up with the same path, so a half-finished switch shows up
// whether entering or going back.
void expectEntered(const QString& path) {
    EXPECT_EQ(home(), path);
    EXPECT_EQ(QDir::homePath(), path);
    EXPECT_EQ(qEnvironmentVariable("HOME"), path);
    EXPECT_EQ(qEnvironmentVariable("XDG_CONFIG_HOME"), path + QStringLiteral("/.config"));
    EXPECT_EQ(qEnvironmentVariable("XDG_DATA_HOME"), path + QStringLiteral("/.local/share"));
    EXPECT_EQ(qEnvironmentVariable("XDG_CACHE_HOME"), path + QStringLiteral("/.cache"));
    EXPECT_EQ(qEnvironmentVariable("XDG_RUNTIME_DIR"), path + QStringLiteral("/runtime"));
    for (const char* folder : {"/.config", "/.local/share", "/.cache", "/runtime"})
        EXPECT_TRUE(QFileInfo(path + QLatin1String(folder)).isDir()) << folder;
}

TEST(TemporaryHomeTest, EntersAFreshHomeWithASpaceAndGivesTheEarlierOneBack) {
    const QString outer = home();
    // Declared outside the block so that the path can still be checked once the home is gone.
    QString inner;
    {
        const TemporaryHome temporary;
        ASSERT_TRUE(temporary.isValid());
        inner = temporary.path();
        EXPECT_NE(inner, outer);
        EXPECT_TRUE(inner.contains(u' '));
        EXPECT_EQ(QFileInfo(inner).canonicalFilePath(), inner);
        expectEntered(inner);
        // The removal has to cope with a folder that is not empty.
        writeFile(inner + QStringLiteral("/.config/left.txt"), "x");
    }
    EXPECT_FALSE(QFileInfo::exists(inner));
    expectEntered(outer);
}

TEST(HomePerTestTest, EveryTestStartsInAnEmptyHomeOfItsOwnThatGoesWithIt) {
    const QString outer = home();
    const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
    // A second listener, not registered with the test program, so its handlers run only where this
    // test calls them.
    HomePerTest perTest;

    perTest.OnTestStart(test);
    const QString first = home();
    EXPECT_NE(first, outer);
    expectEntered(first);
    writeFile(first + QStringLiteral("/Library/left.txt"), "x");
    perTest.OnTestEnd(test);
    EXPECT_FALSE(QFileInfo::exists(first));
    expectEntered(outer);

    perTest.OnTestStart(test);
    const QString second = home();
    EXPECT_NE(second, first);
    EXPECT_NE(second, outer);
    expectEntered(second);
    // Only the top level of what entering creates: .local stands for .local/share, and the Library
    // folder written into the first home must not appear.
    EXPECT_EQ(QDir(second).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({QStringLiteral(".cache"), QStringLiteral(".config"), QStringLiteral(".local"),
                           QStringLiteral("runtime")}));
    perTest.OnTestEnd(test);
    EXPECT_FALSE(QFileInfo::exists(second));
    expectEntered(outer);
}

// A test that moved into a folder of its home would leave every later test of the process, and every program they
// start, in a folder that is gone.
TEST(HomePerTestTest, ATestsMoveIntoItsHomeEndsWithIt) {
    const QString started = QDir::currentPath();
    const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
    HomePerTest perTest;

    perTest.OnTestStart(test);
    ASSERT_TRUE(QDir::setCurrent(makeFolder(home() + QStringLiteral("/work"))));
    perTest.OnTestEnd(test);

    const QString after = QDir::currentPath();
    // Goes back before the check, so that a failure here does not move the tests that follow.
    QDir::setCurrent(started);
    EXPECT_EQ(after, started);
}

} // namespace
