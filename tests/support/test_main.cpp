#include "test_home.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace quorvel::testsupport::detail {
QString& homeSlot();
}

namespace {

void setEnv(const char* name, const QString& value) {
    ::setenv(name, QFile::encodeName(value).constData(), 1);
}

} // namespace

// Runs every test with a fresh temporary home and XDG folders, set before Qt or the code under test reads them, and
// an offscreen QApplication. The home's path holds a space, so every test of paths covers one.
int main(int argc, char* argv[]) {
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/quorvel test-XXXXXX"));
    if (!root.isValid())
        return 2;
    const QString home = QFileInfo(root.path()).canonicalFilePath();
    quorvel::testsupport::detail::homeSlot() = home;
    for (const char* folder : {".config", ".local/share", ".cache", "runtime"})
        QDir(home).mkpath(QString::fromLatin1(folder));
    ::chmod(QFile::encodeName(home + QStringLiteral("/runtime")).constData(), 0700);
    setEnv("HOME", home);
    setEnv("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    setEnv("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    setEnv("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    setEnv("XDG_RUNTIME_DIR", home + QStringLiteral("/runtime"));
    setEnv("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
