#include "platform/url_schemes.h"

#include "platform/app_bundle.h"
#include "platform/file_ops.h"
#include "platform/linux/desktop_entry.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace quorvel::schemes {
namespace {

const QString defaultsGroup = QStringLiteral("[Default Applications]");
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

// The desktop entries a list names as the type's default, in order.
QStringList defaultEntries(const QByteArray& list, const QString& type) {
    bool inDefaults = false;
    for (const QByteArray& rawLine : list.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(u'[')) {
            inDefaults = line == defaultsGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inDefaults && equals > 0 && line.left(equals).trimmed() == type)
            return line.mid(equals + 1).split(u';', Qt::SkipEmptyParts);
    }
    return {};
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

// The list with the type's default line set to the entry, everything else as it was.
QByteArray withDefault(const QByteArray& list, const QString& type, const QString& entryId) {
    const QString setting = type + u'=' + entryId + u';';
    QStringList lines = QString::fromUtf8(list).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    qsizetype groupLine = -1;
    bool inDefaults = false;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString line = lines[index].trimmed();
        if (line.startsWith(u'[')) {
            inDefaults = line == defaultsGroup;
            if (inDefaults && groupLine < 0)
                groupLine = index;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inDefaults && equals > 0 && line.left(equals).trimmed() == type) {
            lines[index] = setting;
            return (lines.join(u'\n') + u'\n').toUtf8();
        }
    }
    if (groupLine >= 0) {
        lines.insert(groupLine + 1, setting);
    } else {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(defaultsGroup);
        lines.append(setting);
    }
    return (lines.join(u'\n') + u'\n').toUtf8();
}

} // namespace

std::optional<QString> defaultApplication(const QString& scheme) {
    const QString type = mimeType(scheme);
    for (const QString& list : listPaths()) {
        const std::optional<QByteArray> content = files::readAll(list);
        if (!content)
            continue;
        for (const QString& entryId : defaultEntries(*content, type)) {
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
    files::writeAtomically(list, withDefault(files::readAll(list).value_or(QByteArray()), type, entryId));
}

} // namespace quorvel::schemes
