#include "platform/url_schemes.h"

#include "platform/app_bundle.h"
#include "platform/file_ops.h"
#include "platform/linux/desktop_entry.h"
#include "platform/menu_entries.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QImage>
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
    const std::optional<QByteArray> content = files::readAll(path, files::readLimit::desktopEntry);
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

// A desktop-file id (without ".desktop") of letters, digits, ".", "-" and "_" that names the bundle.
QString entryIdFor(const QString& bundlePath) {
    QString name = bundle::identifier(bundlePath).value_or(QFileInfo(bundlePath).completeBaseName());
    for (QChar& c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'_')
            c = u'-';
    }
    return QStringLiteral("quorvel-handler-") + name;
}

} // namespace

std::optional<QString> defaultApplication(const QString& scheme) {
    const QString type = mimeType(scheme);
    for (const QString& list : listPaths()) {
        const std::optional<QByteArray> content = files::readAll(list, files::readLimit::desktopEntry);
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
    const QString entryId = entryIdFor(bundlePath);
    // An entry written earlier keeps the types it handles and whether and how the menu lists it.
    std::optional<menu::Entry> written = menu::readEntry(entryId);
    if (!written) {
        written.emplace();
        written->id = entryId;
        written->name = QFileInfo(bundlePath).completeBaseName();
        written->shown = false;
    }
    menu::Entry& entry = *written;
    entry.program = bundle::executablePath(bundlePath).value_or(bundlePath);
    entry.bundle = bundlePath;
    if (!entry.mimeTypes.contains(type))
        entry.mimeTypes.prepend(type);
    menu::writeEntry(entry);

    const QString list = userListPath();
    files::createFolders(QFileInfo(list).absolutePath());
    // A list that is there but cannot be read is left alone: writing over it would lose every default it holds.
    const QByteArray current =
        files::exists(list) ? files::readFile(list, files::readLimit::desktopEntry) : QByteArray();
    files::writeAtomicallyWhenChanged(
        list, desktop::withDefaultApplication(current, type, entryId + QStringLiteral(".desktop")));
}

void showInMenu(const QString& bundlePath, bool shown) {
    const QString entryId = entryIdFor(bundlePath);
    const std::optional<menu::Entry> written = menu::readEntry(entryId);
    menu::Entry entry = written.value_or(menu::Entry());
    entry.id = entryId;
    entry.name = QFileInfo(bundlePath).completeBaseName();
    entry.program = bundle::executablePath(bundlePath).value_or(bundlePath);
    entry.bundle = bundlePath;
    entry.categories = {QStringLiteral("Utility")};
    entry.shown = shown;
    entry.icon.clear();
    entry.iconSource.clear();
    const std::optional<QString> iconFile = bundle::iconFile(bundlePath);
    const std::optional<QByteArray> iconBytes =
        iconFile ? files::readAll(*iconFile, files::readLimit::image) : std::nullopt;
    if (iconBytes) {
        const QString source =
            QString::fromLatin1(QCryptographicHash::hash(*iconBytes, QCryptographicHash::Sha256).toHex());
        // Decoding and scaling the icon to every size is most of what this costs: done only when the icon changed
        // or its files went missing.
        const bool current =
            written && written->icon == entryId && written->iconSource == source && menu::iconInstalled(entryId);
        // The file's type named, so that no other image reader is loaded to guess it.
        const QImage icon =
            current ? QImage() : QImage::fromData(*iconBytes, QFileInfo(*iconFile).suffix().toLatin1().constData());
        if (current || !icon.isNull()) {
            if (!current)
                menu::installIcon(entryId, icon);
            entry.icon = entryId;
            entry.iconSource = source;
        }
    }
    menu::writeEntry(entry);
}

} // namespace quorvel::schemes
