#include "platform/code_seal.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/property_list.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace quorvel::seal {
namespace {

const QString sealRelativePath = QStringLiteral("Contents/_CodeSignature/CodeResources");

QByteArray fileHash(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        throw FileError(path, file.errorString());
    return hash.result();
}

// The seal entry of every item below the bundle, keyed by its path relative to the bundle. Unlike QDirIterator,
// the standard iterator reports folders it cannot read instead of leaving them out of the seal.
QVariantMap sealEntries(const QString& bundle) {
    namespace fs = std::filesystem;
    const fs::path root(QFile::encodeName(bundle).toStdString());
    QVariantMap entries;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        const QString relative = QFile::decodeName(path.lexically_relative(root).c_str());
        const QString absolute = QFile::decodeName(path.c_str());
        const fs::file_status status = it->symlink_status(ec);
        if (ec)
            break;
        if (relative == sealRelativePath || fs::is_directory(status))
            continue;
        if (fs::is_symlink(status)) {
            const fs::path target = fs::read_symlink(path, ec);
            if (ec)
                break;
            entries.insert(relative, QVariantMap{{QStringLiteral("symlink"), QFile::decodeName(target.c_str())}});
        } else if (fs::is_regular_file(status)) {
            entries.insert(relative, QVariantMap{{QStringLiteral("hash2"), fileHash(absolute)}});
        } else {
            throw Error(1, QStringLiteral("%1: not a file, folder or link, cannot be sealed").arg(absolute));
        }
    }
    if (ec)
        throw FileError(bundle, QString::fromLocal8Bit(ec.message().c_str()));
    return entries;
}

void requireBundle(const QString& bundle) {
    if (!files::isFolder(bundle + QStringLiteral("/Contents")))
        throw Error(1, QStringLiteral("%1: not an app bundle (no Contents folder)").arg(bundle));
}

} // namespace

QString sealPath(const QString& bundle) {
    return bundle + u'/' + sealRelativePath;
}

void sealBundle(const QString& bundle) {
    requireBundle(bundle);
    // A bundle may hold links into another app (a copy keeps the links of what it was copied from). The seal is
    // this bundle's own file: it replaces a link in its place instead of being written through it, and a linked
    // folder on its way, whose writes would land elsewhere, is refused.
    for (const QString& folder : {QStringLiteral("/Contents"), QStringLiteral("/Contents/_CodeSignature")})
        if (QFileInfo(bundle + folder).isSymLink())
            throw Error(1,
                        QStringLiteral("%1: a symbolic link, the seal cannot be written there").arg(bundle + folder));
    const QVariantMap seal{{QStringLiteral("files2"), sealEntries(bundle)}};
    const QString path = sealPath(bundle);
    files::createFolders(QFileInfo(path).absolutePath());
    if (QFileInfo(path).isSymLink())
        files::removeItem(path);
    plist::writeFile(path, seal, plist::Format::Xml);
}

Verdict verifyBundle(const QString& bundle) {
    if (!files::isFolder(bundle + QStringLiteral("/Contents")))
        return {false, QStringLiteral("not an app bundle")};
    const std::optional<QVariantMap> seal = plist::readDictionary(sealPath(bundle));
    if (!seal)
        return {false, QStringLiteral("not signed at all")};
    const QVariant sealed = seal->value(QStringLiteral("files2"));
    if (sealed.typeId() != QMetaType::QVariantMap)
        return {false, QStringLiteral("the seal is damaged")};
    const QVariantMap expected = sealed.toMap();
    QVariantMap actual;
    try {
        actual = sealEntries(bundle);
    } catch (const Error& error) {
        return {false, error.message()};
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (!actual.contains(it.key()))
            return {false, QStringLiteral("file missing: %1").arg(it.key())};
        if (actual.value(it.key()) != it.value())
            return {false, QStringLiteral("file modified: %1").arg(it.key())};
    }
    for (auto it = actual.cbegin(); it != actual.cend(); ++it)
        if (!expected.contains(it.key()))
            return {false, QStringLiteral("file added: %1").arg(it.key())};
    return {true, {}};
}

} // namespace quorvel::seal
