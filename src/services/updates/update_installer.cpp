#include "services/updates/update_installer.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/property_list.h"
#include "services/updates/update_feed.h"
#include "services/updates/update_signature.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

constexpr int unpackTimeoutMs = 5 * 60 * 1000;

[[noreturn]] void fail(const QString& message) {
    throw Error(updateErrorCode, message);
}

bool writable(const QString& path) {
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

void unpack(const QString& archive, const QString& folder) {
    QProcess tar;
    tar.setProgram(u"tar"_s);
    // Files belong to the user who installs, not to whoever packed them.
    tar.setArguments(
        {u"--extract"_s, u"--gzip"_s, u"--no-same-owner"_s, u"--file"_s, archive, u"--directory"_s, folder});
    tar.start();
    if (!tar.waitForFinished(unpackTimeoutMs) || tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0) {
        const QString reason = QString::fromLocal8Bit(tar.readAllStandardError()).trimmed();
        tar.kill();
        fail(u"The update could not be unpacked"_s + (reason.isEmpty() ? QString() : u": "_s + reason) + u'.');
    }
}

// The one app folder the archive held, checked to be a whole build of the version promised; returns the name of
// its executable.
QString checkUnpackedApp(const QString& app, const QString& version) {
    const QFileInfo info(app);
    if (!info.isDir() || info.isSymLink())
        fail(u"The update does not hold an app."_s);
    const auto plist = plist::readDictionary(app + u"/Contents/Info.plist"_s);
    if (!plist)
        fail(u"The update has no readable Info.plist."_s);
    if (plist->value(u"CFBundleShortVersionString"_s).toString() != version)
        fail(u"The update is not the version the feed announced."_s);
    const QString executable = plist->value(u"CFBundleExecutable"_s).toString();
    const QFileInfo program(app + u"/Contents/MacOS/"_s + executable);
    if (executable.isEmpty() || executable.contains(u'/') || !program.isFile() || !program.isExecutable())
        fail(u"The update's program is missing."_s);
    return executable;
}

} // namespace

QString installUpdate(const UpdateInstallRequest& request) {
    if (!verifyUpdateSignature(request.archive, request.signature, request.publicKey))
        fail(u"The update's signature is not valid. Nothing was installed."_s);

    const QFileInfo bundle(request.bundlePath);
    if (!request.bundlePath.endsWith(u".app"_s) || !bundle.isDir())
        fail(u"Quorvel is not running from an app bundle, so it cannot replace itself."_s);
    const QString folder = bundle.absolutePath();
    if (!writable(folder) || !writable(request.bundlePath))
        fail(u"Quorvel cannot update itself in %1: the folder is not writable."_s.arg(folder));

    // Beside the bundle, so the final swap is a rename within one file system; removed with everything in it,
    // which after the swap is the old build.
    QTemporaryDir staging(folder + u"/.quorvel-update-XXXXXX"_s);
    if (!staging.isValid())
        fail(u"The update could not be unpacked: "_s + staging.errorString() + u'.');
    const QString archive = staging.filePath(u"update.tar.gz"_s);
    files::writeInPlace(archive, request.archive);
    const QString unpacked = staging.filePath(u"unpacked"_s);
    files::createFolders(unpacked);
    unpack(archive, unpacked);

    const QStringList entries = QDir(unpacked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (entries.size() != 1 || !entries.first().endsWith(u".app"_s))
        fail(u"The update does not hold exactly one app."_s);
    const QString app = unpacked + u'/' + entries.first();
    const QString executable = checkUnpackedApp(app, request.version);

    files::exchangeItems(app, request.bundlePath);
    return request.bundlePath + u"/Contents/MacOS/"_s + executable;
}

} // namespace quorvel
