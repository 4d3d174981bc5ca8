#include "test_home.h"
#include "unprivileged_run.h"

#include <QFile>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::testsupport {
namespace {

// Creates a file in the folder; the errno of the failure, or 0.
int createIn(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/new file"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    ::close(fd);
    ::unlink(path.constData());
    return 0;
}

QString readOnlyFolder() {
    const QString folder = makeFolder(home() + QStringLiteral("/read only"));
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    return folder;
}

TEST(UnprivilegedRun, WritesIntoAReadOnlyFolderFailInsideEvenForRoot) {
    const QString folder = readOnlyFolder();
    // Root's override is what the helper exists to take away; a normal user never had it.
    if (::geteuid() == 0 && hasFileOverride()) {
        EXPECT_EQ(createIn(folder), 0);
    }

    const QByteArray inside = unprivilegedValue([&folder] {
        EXPECT_FALSE(hasFileOverride());
        return QByteArray::number(createIn(folder));
    });
    EXPECT_EQ(inside, QByteArray::number(EACCES));
    // The parent keeps its own rights.
    EXPECT_EQ(hasFileOverride(), ::geteuid() == 0 && hasFileOverride());
}

TEST(UnprivilegedRun, ProgramsTheChildStartsCannotWriteThereEither) {
    const QString folder = readOnlyFolder();
    runUnprivileged([&folder] {
        const QByteArray command = "touch '" + QFile::encodeName(folder) + "/by a program' 2>/dev/null";
        EXPECT_NE(std::system(command.constData()), 0);
    });
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/by a program")));
}

// The checks below are inside EXPECT_*_FAILURE, whose statements may not use local variables.
TEST(UnprivilegedRun, FailuresInsideFailTheCallingTest) {
    EXPECT_NONFATAL_FAILURE(runUnprivileged([] { EXPECT_EQ(1, 2) << "checked inside"; }), "checked inside");
    EXPECT_FATAL_FAILURE(runUnprivileged([] { ASSERT_TRUE(false) << "asserted inside"; }), "asserted inside");
    EXPECT_NONFATAL_FAILURE(runUnprivileged([] { throw std::runtime_error("thrown inside"); }), "thrown inside");
    EXPECT_NONFATAL_FAILURE(runUnprivileged([] { std::abort(); }), "died of signal");
    EXPECT_NONFATAL_FAILURE(runUnprivileged([] { ::pause(); }, 200), "still running after 200 ms");
}

TEST(UnprivilegedRun, APassingBodyHandsItsValueBack) {
    EXPECT_EQ(unprivilegedValue([] { return QByteArray("value"); }), QByteArray("value"));
}

} // namespace
} // namespace quorvel::testsupport
