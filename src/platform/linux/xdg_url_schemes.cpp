#include "platform/url_schemes.h"

#include "platform/app_bundle.h"
#include "platform/file_ops.h"
#include "platform/linux/desktop_entry.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace quorvel::schemes {
namespace {

// Which bundle an entry we wrote stands for.
const QString bundleKey = QStringLiteral("X-Quorvel-Bundle");

QString mimeType(const QString& scheme) {
    return QStringLiteral("x-scheme-handler/") + scheme;
}

QString userListPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
}

// The lists the desktop reads, the user's own first.
QStringList listPaths() {
    QStringList lists;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        lists.append(folder + QStringLiteral("/mimeapps.list"));
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        lists.append(folder + QStringLiteral("/applications/mimeapps.list"));
    return lists;
}

std::optional<QString> entryPath(const QString& entryId) {
    if (entryId.contains(u'/') || !entryId.endsWith(QStringLiteral(".desktop")))
        return std::nullopt;
    const QString path =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("applications/") + entryId);
    return path.isEmpty() ? std::nullopt : std::optional(path);
}

// The bundle an entry runs: the one we recorded, else the bundle around the program of its Exec line, else the
// program.
std::optional<QString> entryApplication(const QString& path) {
    const std::optional<QByteArray> content = files::readAll(path);
    if (!content)
        return std::nullopt;
    const QMap<QString, QString> keys = desktop::entryKeys(*content);
    if (keys.value(QStringLiteral("Hidden")) == QStringLiteral("true"))
        return std::nullopt;
    if (const QString bundle = keys.value(bundleKey); !bundle.isEmpty())
        return bundle;
    const QStringList words = desktop::execWords(keys.value(QStringLiteral("Exec")));
    if (words.isEmpty())
        return std::nullopt;
    QString program = words.first();
    if (!program.startsWith(u'/')) {
        program = QStandardPaths::findExecutable(program);
        if (program.isEmpty())
            return std::nullopt;
    }
    return bundle::enclosingBundle(program).value_or(program);
}

// A desktop-file id of letters, digits, ".", "-" and "_" that names the bundle.
QString entryIdFor(const QString& bundlePath) {
    QString name = bundle::identifier(bundlePath).value_or(QFileInfo(bundlePath).completeBaseName());
    for (QChar& c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'_')
            c = u'-';
    }
    return QStringLiteral("quorvel-handler-") + name + QStringLiteral(".desktop");
}

} // namespace

std::optional<QString> defaultApplication(const QString& scheme) {
    const QString type = mimeType(scheme);
    for (const QString& list : listPaths()) {
        const std::optional<QByteArray> content = files::readAll(list);
        if (!content)
            continue;
        for (const QString& entryId : desktop::defaultApplications(*content, type)) {
            if (const std::optional<QString> path = entryPath(entryId.trimmed())) {
                if (const std::optional<QString> app = entryApplication(*path))
                    return app;
            }
        }
    }
    return std::nullopt;
}

void setDefaultApplication(const QString& bundlePath, const QString& scheme) {
    const QString type = mimeType(scheme);
    const QString executable = bundle::executablePath(bundlePath).value_or(bundlePath);
    const QString entryId = entryIdFor(bundlePath);
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications");
    const QString path = folder + u'/' + entryId;

    // An entry written earlier for another scheme keeps handling it.
    QStringList types{type};
    if (const std::optional<QByteArray> old = files::readAll(path)) {
        for (const QString& each : desktop::entryKeys(*old).value(QStringLiteral("MimeType")).split(u';'))
            if (!each.isEmpty() && !types.contains(each))
                types.append(each);
    }
    QString name = QFileInfo(bundlePath).completeBaseName();
    name.replace(u'\n', u' ').replace(u'\r', u' ');
    QString recordedBundle = bundlePath;
    recordedBundle.replace(u'\n', u' ').replace(u'\r', u' ');
    const QString entry =
        QStringLiteral("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=%1\n"
                       "Exec=%2 %u\n"
                       "NoDisplay=true\n"
                       "Terminal=false\n"
                       "MimeType=%3;\n"
                       "%4=%5\n")
            .arg(name, desktop::execArgument(executable), types.join(u';'), bundleKey, recordedBundle);
    files::createFolders(folder);
    files::writeAtomically(path, entry.toUtf8());

    const QString list = userListPath();
    files::createFolders(QFileInfo(list).absolutePath());
    files::writeAtomically(list,
                           desktop::withDefaultApplication(files::readAll(list).value_or(QByteArray()), type, entryId));
}

} // namespace quorvel::schemes
