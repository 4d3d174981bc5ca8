/*
 * Writes, reads and removes the desktop entries that put programs in the user's menu, together
 * with the icons they show. One id ties the pieces together: it names the .desktop file, the link
 * under quorvel/bin that its Exec line runs, and the icon files that removal deletes. Reading uses
 * that link or the bundle key to tell the app's own entries from others.
 */
#include "platform/menu_entries.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/linux/desktop_entry.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace quorvel::menu {
namespace {

using namespace Qt::StringLiterals;

// readEntry takes the mere presence of this key as a sign of our own entry. The URL scheme code
// has its own constant with the same text, so the two must change together.
const QString bundleKey = u"X-Quorvel-Bundle"_s;
const QString iconSourceKey = u"X-Quorvel-Icon-Source"_s;
// Installing, checking and removing icons all walk this list; files of a size dropped from it
// would stay behind on removal.
const int iconSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

QString dataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString iconPath(int size, const QString& name) {
    return dataHome() + u"/icons/hicolor/%1x%1/apps/"_s.arg(size) + name + u".png"_s;
}

QStringList listValue(const QString& stored) {
    QStringList items;
    // Each stored item ends with a semicolon, so "a;b;" splits into a, b and an empty piece, which
    // is dropped.
    for (const QString& item : stored.split(u';'))
        if (!item.isEmpty())
            items.append(desktop::unescapedValue(item));
    return items;
}

QString listText(const QStringList& items) {
    QString text;
    for (const QString& item : items)
        text += desktop::escapedValue(item).replace(u';', u"\\;"_s) + u';';
    return text;
}

// readlink cuts a long target short without an error, so the buffer has one byte to spare: against
// an expected 4 bytes, a longer target returns 5 and fails the length test. A missing link returns
// -1 and fails it too.
bool linksTo(const QString& link, const QString& target) {
    const QByteArray expected = QFile::encodeName(target);
    QByteArray current(expected.size() + 1, Qt::Uninitialized);
    const ssize_t length = ::readlink(QFile::encodeName(link).constData(), current.data(), current.size());
    return length == expected.size() && current.left(length) == expected;
}

// Replaces whatever is at the link's path in one step, so a desktop reading it meanwhile never finds it missing.
void placeLink(const QString& target, const QString& link) {
    if (linksTo(link, target))
        return;
    files::createFolders(QFileInfo(link).absolutePath());
    const QString staging = link + u".new"_s;
    // symlink fails when the path exists, so a leftover from an interrupted run has to go first.
    files::tryRemoveItem(staging);
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(staging).constData()) != 0)
        throw FileError(link, QString::fromLocal8Bit(std::strerror(errno)));
    if (::rename(QFile::encodeName(staging).constData(), QFile::encodeName(link).constData()) != 0) {
        // Saved now, since the removal below may change errno.
        const int failure = errno;
        files::tryRemoveItem(staging);
        throw FileError(link, QString::fromLocal8Bit(std::strerror(failure)));
    }
}

// Keeps the proportions and centres on transparency: a 100x50 image at size 16 becomes 16x8, drawn
// 4 pixels down.
QImage squared(const QImage& image, int size) {
    QImage square(size, size, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    const QImage scaled = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&square);
    painter.drawImage((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
    return square;
}

} // namespace

QString applicationsFolder() {
    return dataHome() + u"/applications"_s;
}

QString entryPath(const QString& id) {
    return applicationsFolder() + u'/' + id + u".desktop"_s;
}

QString programLink(const QString& id) {
    return dataHome() + u"/quorvel/bin/"_s + id;
}

QString linkProgram(const QString& id, const QString& program) {
    const QString link = programLink(id);
    placeLink(program, link);
    return link;
}

// The program itself is not in the text: Exec names only the link made from the id. "%u" is added
// when there are types to handle, so that the desktop passes the URL to open.
QByteArray entryText(const Entry& entry) {
    QString text = u"[Desktop Entry]\nType=Application\nVersion=1.4\nName="_s + desktop::escapedValue(entry.name) +
                   u"\nExec="_s + desktop::execArgument(programLink(entry.id)) +
                   (entry.mimeTypes.isEmpty() ? u""_s : u" %u"_s) + u'\n';
    if (!entry.icon.isEmpty())
        text += u"Icon="_s + desktop::escapedValue(entry.icon) + u'\n';
    text += u"Terminal=false\n"_s;
    if (!entry.shown)
        text += u"NoDisplay=true\n"_s;
    if (!entry.categories.isEmpty())
        text += u"Categories="_s + listText(entry.categories) + u'\n';
    if (!entry.mimeTypes.isEmpty())
        text += u"MimeType="_s + listText(entry.mimeTypes) + u'\n';
    if (!entry.bundle.isEmpty())
        text += bundleKey + u'=' + desktop::escapedValue(entry.bundle) + u'\n';
    if (!entry.iconSource.isEmpty())
        text += iconSourceKey + u'=' + desktop::escapedValue(entry.iconSource) + u'\n';
    return text.toUtf8();
}

std::optional<Entry> readEntry(const QString& id) {
    const std::optional<QByteArray> content = files::readAll(entryPath(id), files::readLimit::desktopEntry);
    if (!content)
        return std::nullopt;
    const QMap<QString, QString> keys = desktop::entryKeys(*content);
    // Ours: it runs our link, or (written before entries ran links) it names the bundle it stands for.
    const QStringList words = desktop::execWords(keys.value(u"Exec"_s));
    if (!keys.contains(bundleKey) && (words.isEmpty() || words.first() != programLink(id)))
        return std::nullopt;
    // program stays empty because the entry records only the link, so a caller has to set it
    // before handing the entry to writeEntry.
    return Entry{
        .id = id,
        .name = desktop::unescapedValue(keys.value(u"Name"_s)),
        .program = {},
        .icon = desktop::unescapedValue(keys.value(u"Icon"_s)),
        .iconSource = desktop::unescapedValue(keys.value(iconSourceKey)),
        .categories = listValue(keys.value(u"Categories"_s)),
        .mimeTypes = listValue(keys.value(u"MimeType"_s)),
        .shown = keys.value(u"NoDisplay"_s) != u"true"_s,
        .bundle = desktop::unescapedValue(keys.value(bundleKey)),
    };
}

void writeEntry(const Entry& entry) {
    // The link comes first: should it fail with an exception, no entry is written that points to a
    // missing program.
    linkProgram(entry.id, entry.program);
    files::createFolders(applicationsFolder());
    files::writeAtomicallyWhenChanged(entryPath(entry.id), entryText(entry));
}

void removeEntry(const QString& id) {
    files::tryRemoveItem(entryPath(id));
    files::tryRemoveItem(programLink(id));
    for (const int size : iconSizes)
        files::tryRemoveItem(iconPath(size, id));
}

void installIcon(const QString& name, const QImage& image) {
    // Converted once here, or every scaling would convert the whole image again.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const int size : iconSizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        squared(source, size).save(&buffer, "PNG");
        const QString path = iconPath(size, name);
        files::createFolders(QFileInfo(path).absolutePath());
        files::writeAtomicallyWhenChanged(path, png);
    }
}

// One missing size is enough for false, which leads showInMenu to install the whole set again.
bool iconInstalled(const QString& name) {
    return std::ranges::all_of(iconSizes, [&name](int size) { return QFileInfo(iconPath(size, name)).isFile(); });
}

} // namespace quorvel::menu
