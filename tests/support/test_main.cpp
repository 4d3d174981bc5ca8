#include "test_home.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Runs every test with a fresh temporary home and XDG folders, set before Qt or the code under test reads them, and
// an offscreen QApplication. The home's path holds a space, so every test of paths covers one.
int main(int argc, char* argv[]) {
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/quorvel test-XXXXXX"));
    if (!root.isValid())
        return 2;
    quorvel::testsupport::enterTemporaryHome(root.path());

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
