// Runs one data operation of the app over the app's own folders under $HOME, on the display Qt is given, and holds
// it in the middle: once the Desktop folder is copied it writes "holding" on its standard output and keeps the copy of
// the Code folder waiting, so that a test can take the display away while the operation runs.
//
//   data-operation-probe import <name> <Desktop folder> <Code folder>
//   data-operation-probe duplicate <profile name>
//   data-operation-probe replace <profile name> <name> <Desktop folder> <Code folder>

#include "platform/clock.h"
#include "platform/data_copy.h"
#include "profiles/app_paths.h"
#include "profiles/data/copy_progress.h"
#include "profiles/data/copy_runner.h"
#include "profiles/data/profile_data.h"
#include "profiles/hooks.h"
#include "profiles/profile_store.h"

#include <QApplication>

#include <cstdio>
#include <unistd.h>

using namespace quorvel;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments().mid(1);
    Hooks hooks;
    ProfileStore store(paths::profilesFileURL(), paths::profilesRootURL(), Clock::system(), hooks);
    CopyProgress progress;
    CopyRunner runner(progress, [](const QString& source, const QString& destination) {
        if (destination.endsWith(QStringLiteral("/code"))) {
            std::puts("holding");
            std::fflush(stdout);
            for (;;)
                ::pause();
        }
        files::copyDataItem(source, destination);
    });
    ProfileData data(store, runner, Clock::system());
    const auto failed = [](const Error& error) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(error.message()));
        QCoreApplication::exit(2);
    };
    const QString kind = arguments.value(0);
    if (kind == QStringLiteral("import") && arguments.size() == 4) {
        data.importCopy(
            {arguments[1], arguments[2], arguments[3]}, ProfileColor::red, &app, [](const Profile&) {}, failed);
    } else if (kind == QStringLiteral("duplicate") && arguments.size() == 2 && store.profileMatching(arguments[1])) {
        data.duplicateProfile(
            *store.profileMatching(arguments[1]), arguments[1] + QStringLiteral(" Copy"), &app, [](const Profile&) {},
            failed);
    } else if (kind == QStringLiteral("replace") && arguments.size() == 5 && store.profileMatching(arguments[1])) {
        data.replaceProfileData(
            *store.profileMatching(arguments[1]), {arguments[2], arguments[3], arguments[4]}, &app, [] {}, failed);
    } else {
        std::fprintf(stderr, "usage: data-operation-probe import|duplicate|replace ...\n");
        return 64;
    }
    return QApplication::exec();
}
