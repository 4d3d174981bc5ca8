#include "services/updates/update_installer.h"

#include "platform/child_lifetime.h"
#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/property_list.h"
#include "services/updates/update_feed.h"
#include "services/updates/update_signature.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <unistd.h>

#include <utility>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

constexpr int unpackTimeoutMs = 5 * 60 * 1000;
const QString stagingPrefix = u".quorvel-update-"_s;

[[noreturn]] void fail(const QString& message) {
    throw Error(updateErrorCode, message);
}

bool writable(const QString& path) {
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

void unpack(const QString& archive, const QString& folder) {
    QProcess tar;
    endWithThisApp(tar);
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

// The archive's bytes are read through a mapping of the file: the check needs the whole archive at once, and a
// mapping lets the kernel page it in and out instead of holding it on the heap.
bool archiveIsSigned(const UpdateInstallRequest& request) {
    QFile archive(request.archivePath);
    if (!archive.open(QIODevice::ReadOnly))
        fail(u"The downloaded update could not be read (%1)."_s.arg(archive.errorString()));
    const qint64 size = archive.size();
    if (size == 0)
        return verifyUpdateSignature({}, request.signature, request.publicKey);
    uchar* bytes = archive.map(0, size);
    if (!bytes)
        fail(u"The downloaded update could not be read (%1)."_s.arg(archive.errorString()));
    const bool signedByUs = verifyUpdateSignature(QByteArrayView(bytes, size), request.signature, request.publicKey);
    archive.unmap(bytes);
    return signedByUs;
}

} // namespace

std::optional<QString> installBlocker(const QString& bundlePath) {
    const QFileInfo bundle(bundlePath);
    if (!bundlePath.endsWith(u".app"_s) || !bundle.isDir())
        return u"Quorvel is not running from an app bundle, so it cannot replace itself."_s;
    const QString folder = bundle.absolutePath();
    if (!writable(folder) || !writable(bundlePath))
        return u"Quorvel cannot update itself in %1: the folder is not writable."_s.arg(folder);
    return std::nullopt;
}

QString makeStagingFolder(const QString& bundlePath) {
    const QString folder = QFileInfo(bundlePath).absolutePath();
    // Only one install runs at a time, so every staging folder there now is a leftover.
    for (const QFileInfo& stale :
         QDir(folder).entryInfoList({stagingPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!stale.isSymLink())
            QDir(stale.filePath()).removeRecursively();
    }
    QTemporaryDir staging(folder + u'/' + stagingPrefix + u"XXXXXX"_s);
    if (!staging.isValid())
        fail(u"The update could not be saved (%1)."_s.arg(staging.errorString()));
    staging.setAutoRemove(false);
    return staging.path();
}

QString installUpdate(const UpdateInstallRequest& request) {
    if (!archiveIsSigned(request))
        fail(u"The update's signature is not valid. Nothing was installed."_s);
    if (const auto blocker = installBlocker(request.bundlePath))
        fail(*blocker);

    // After the swap this holds the old build.
    const QString unpacked = request.stagingPath + u"/unpacked"_s;
    // However the install ends, what was unpacked goes.
    const auto removeUnpacked = qScopeGuard([&unpacked] { QDir(unpacked).removeRecursively(); });
    files::createFolders(unpacked);
    unpack(request.archivePath, unpacked);

    const QStringList entries = QDir(unpacked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (entries.size() != 1 || !entries.first().endsWith(u".app"_s))
        fail(u"The update does not hold exactly one app."_s);
    const QString app = unpacked + u'/' + entries.first();
    const QString executable = checkUnpackedApp(app, request.version);

    files::exchangeItems(app, request.bundlePath);
    return request.bundlePath + u"/Contents/MacOS/"_s + executable;
}

} // namespace quorvel
