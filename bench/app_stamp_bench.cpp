// Stamps a generated Electron app bundle of the size of an installed Claude (about 9,000 files in about 600 folders:
// locales, resources, an unpacked module tree) as the engine's periodic check does, and walks it with "find" printing
// the same facts of every item, alternating, and reports the medians. Measured with the tree in the page cache, as
// it is at every check after the first.
#include "runtime/claude/claude_locator.h"

#include "bench_report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace quorvel;

namespace {

constexpr int runs = 15;

void writeFile(const QString& path, qint64 size) {
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qUtf8Printable(path));
    out.resize(size);
}

// The layout of an Electron app: its program and libraries, one pak per locale, the app's archive and the native
// modules it unpacks beside it, each module with its own small folder tree.
int makeBundle(const QString& bundle) {
    int files = 0;
    const auto file = [&](const QString& relative, qint64 size) {
        writeFile(bundle + u'/' + relative, size);
        ++files;
    };
    file(QStringLiteral("Contents/Info.plist"), 2000);
    file(QStringLiteral("Contents/MacOS/Claude"), 180 << 20);
    for (int i = 0; i < 12; ++i)
        file(QStringLiteral("Contents/MacOS/lib%1.so").arg(i), 4 << 20);
    for (int i = 0; i < 55; ++i)
        file(QStringLiteral("Contents/Resources/locales/l%1.pak").arg(i), 400000);
    file(QStringLiteral("Contents/Resources/app.asar"), 60 << 20);
    file(QStringLiteral("Contents/Resources/electron.icns"), 300000);
    for (int module = 0; module < 110; ++module) {
        const QString root = QStringLiteral("Contents/Resources/app.asar.unpacked/node_modules/m%1").arg(module);
        file(root + QStringLiteral("/package.json"), 900);
        for (int folder = 0; folder < 4; ++folder) {
            for (int i = 0; i < 20; ++i)
                file(root + QStringLiteral("/lib/d%1/f%2.js").arg(folder).arg(i), 3000);
        }
    }
    return files;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch;
    if (!scratch.isValid())
        qFatal("no scratch folder");
    const QString bundle = scratch.path() + QStringLiteral("/Claude.app");
    const int files = makeBundle(bundle);
    std::printf("bundle: %d files\n", files);

    QString stamp;
    const auto ours = [&] { stamp = appStamp(bundle); };
    const auto floor = [&] {
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        find.start(QStringLiteral("find"), {QStringLiteral("-L"), bundle, QStringLiteral("-printf"),
                                            QStringLiteral("%P %y %m %s %D %i %T@ %C@\\n")});
        find.waitForFinished(-1);
    };
    // Both see the tree in the page cache.
    ours();
    floor();
    const bench::SideBySide seconds = bench::medianSecondsSideBySide(runs, ours, floor);
    if (stamp.isEmpty())
        qFatal("no stamp");
    return bench::report(QStringLiteral("app stamp"), seconds.ours, seconds.floor) ? 0 : 1;
}
