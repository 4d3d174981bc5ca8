// quorvel-open: hands links and files to the desktop, or to a given app.
//   quorvel-open <link or file>...            each through xdg-open
//   quorvel-open -a <app> [<link or file>...] the app started with them as its arguments; <app> is an app bundle
//                                             (X.app, run through its Contents/Info.plist "CFBundleExecutable")
//                                             or an executable file
// The app replaces this process, so it is never left as an orphan; a running instance of it takes the arguments
// over from the new one.

#include "platform/file_ops.h"
#include "platform/app_bundle.h"
#include "platform/tools.h"
#include "platform/tools/cli.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

using namespace quorvel;

namespace {

constexpr const char* program = "quorvel-open";
const QString usage = QStringLiteral("usage: quorvel-open [-a app] link-or-file...");

// The executable that opening the app runs; empty when the path names no app.
QString appExecutable(const QString& app) {
    if (files::isFolder(app)) {
        // The name comes from the bundle: only a safe one that names a file in Contents/MacOS is taken.
        const std::optional<QString> executable = bundle::executablePath(app);
        return executable && QFileInfo(*executable).isExecutable() ? *executable : QString();
    }
    const QFileInfo info(app);
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

int execApp(const QString& executable, const QStringList& targets) {
    std::vector<QByteArray> storage{QFile::encodeName(executable)};
    for (const QString& target : targets)
        storage.push_back(QFile::encodeName(target));
    std::vector<char*> argv;
    for (QByteArray& arg : storage)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(argv.front(), argv.data());
    return cli::fail(program, QStringLiteral("%1: %2").arg(executable, QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = cli::arguments(argc, argv);
    std::optional<QString> application;
    if (!args.isEmpty() && args.first() == QLatin1String("-a")) {
        if (args.size() < 2)
            return cli::fail(program, usage, 2);
        application = args.at(1);
        args = args.mid(2);
    }
    if (!args.isEmpty() && args.first() == QLatin1String("--"))
        args.removeFirst();
    else if (!args.isEmpty() && args.first().startsWith(u'-'))
        return cli::fail(program, usage, 2);

    if (application) {
        const QString executable = appExecutable(*application);
        if (executable.isEmpty())
            return cli::fail(program, QStringLiteral("Unable to find application named '%1'").arg(*application));
        return execApp(executable, args);
    }
    if (args.isEmpty())
        return cli::fail(program, usage, 2);
    int status = 0;
    for (const QString& target : std::as_const(args))
        if (tools::run(QStringLiteral("xdg-open"), {target}) != 0)
            status = cli::fail(program, QStringLiteral("%1: xdg-open could not open it").arg(target));
    return status;
}
