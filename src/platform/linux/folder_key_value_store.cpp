/*
 * Keeps key-value pairs as files in one folder, one file per key, and reports when something other
 * than this object changes them. Reads go to the disk each time; m_known holds only the file
 * signatures last accounted for. Own writes and removals update it at once, while watcher events
 * start a timer whose end compares a fresh scan with it and emits changedExternally on a
 * difference. The folder's existence stands for being signed in, and the store never creates it.
 */
#include "platform/linux/folder_key_value_store.h"

#include "platform/error.h"
#include "platform/file_ops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <iterator>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

const QString valueSuffix = u".value"_s;
const QByteArray dataTag = "data\n";
const QByteArray numberTag = "number\n";

bool isPlain(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
}

} // namespace

// Works on UTF-8 bytes, so "a/b" becomes "a%2Fb.value" and no key can name a path outside the
// folder. A leading dot is escaped too (".x" gives "%2Ex.value"), since QDir's listings here leave
// out hidden files.
QString keyFileName(const QString& key) {
    const QByteArray bytes = key.toUtf8();
    QString name;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (isPlain(c) && !(i == 0 && c == '.'))
            name += QLatin1Char(c);
        else
            name += u'%' + QString::number(uchar(c), 16).toUpper().rightJustified(2, u'0');
    }
    return name + valueSuffix;
}

// Decodes the name, then encodes the key again and compares: "a%2fb.value" yields "a/b", whose own
// name has "%2F", so it is refused. The same check catches characters that toLatin1 or the UTF-8
// decoding could not keep.
std::optional<QString> keyOfFileName(const QString& fileName) {
    if (!fileName.endsWith(valueSuffix))
        return std::nullopt;
    const QString stem = fileName.chopped(valueSuffix.size());
    const QByteArray bytes = QByteArray::fromPercentEncoding(stem.toLatin1());
    const QString key = QString::fromUtf8(bytes);
    // Only the one spelling keyFileName gives counts, so every key has exactly one file.
    if (key.isEmpty() || keyFileName(key) != fileName)
        return std::nullopt;
    return key;
}

QByteArray fileContentOfValue(const QVariant& value) {
    if (value.typeId() == QMetaType::QByteArray)
        return dataTag + value.toByteArray();
    char text[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // at most 24 characters, so the buffer suffices; it also ignores the locale.
    const std::to_chars_result written = std::to_chars(std::begin(text), std::end(text), value.toDouble());
    return numberTag + QByteArray(text, written.ptr - text);
}

std::optional<QVariant> valueOfFileContent(const QByteArray& content) {
    if (content.startsWith(dataTag))
        return QVariant(content.mid(dataTag.size()));
    if (!content.startsWith(numberTag))
        return std::nullopt;
    const char* begin = content.constData() + numberTag.size();
    const char* end = content.constData() + content.size();
    double number = 0;
    const std::from_chars_result read = std::from_chars(begin, end, number);
    // The number must fill the rest of the file: "number\n1.5\n" is refused for its trailing line
    // feed, as is a file cut off after the tag.
    if (read.ec != std::errc() || read.ptr != end)
        return std::nullopt;
    return QVariant(number);
}

FolderKeyValueStore::FolderKeyValueStore(QString folder, std::chrono::milliseconds settleTime, QObject* parent)
    : KeyValueStore(parent), m_folder(std::move(folder)) {
    // Each event restarts the single-shot timer, so a burst of changes ends in one settle, once
    // the folder has been quiet for settleTime.
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setInterval(settleTime);
    connect(&m_settleTimer, &QTimer::timeout, this, &FolderKeyValueStore::settle);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_settleTimer.start(); });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { m_settleTimer.start(); });
    m_present = files::isFolder(m_folder);
    // What is there at the start counts as known and is not reported as a change.
    m_known = scan();
    watchFolder(m_known);
}

bool FolderKeyValueStore::signedIn() const {
    return files::isFolder(m_folder);
}

std::optional<QByteArray> FolderKeyValueStore::data(const QString& key) const {
    const std::optional<QVariant> v = value(key);
    if (!v || v->typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return v->toByteArray();
}

void FolderKeyValueStore::setData(const QString& key, const QByteArray& value) {
    write(key, value);
}

// A missing key, an unreadable value and a value stored as data all give 0, so a caller cannot
// tell them from a stored 0.
double FolderKeyValueStore::number(const QString& key) const {
    const std::optional<QVariant> v = value(key);
    return v && v->typeId() == QMetaType::Double ? v->toDouble() : 0;
}

void FolderKeyValueStore::setNumber(const QString& key, double value) {
    write(key, value);
}

void FolderKeyValueStore::remove(const QString& key) {
    if (key.isEmpty())
        return;
    const QString fileName = keyFileName(key);
    if (files::tryRemoveItem(m_folder + u'/' + fileName))
        recordOwnChange(fileName);
}

QVariantMap FolderKeyValueStore::dictionary() const {
    QVariantMap values;
    for (const QString& fileName : QDir(m_folder).entryList(QDir::Files)) {
        const std::optional<QString> key = keyOfFileName(fileName);
        if (!key)
            continue;
        if (const std::optional<QVariant> v = value(*key))
            values.insert(*key, *v);
    }
    return values;
}

// Returns before anything is compared: a difference is announced by settle after the settle time.
void FolderKeyValueStore::synchronize() {
    watchFolder(m_known);
    m_settleTimer.start();
}

std::optional<QVariant> FolderKeyValueStore::value(const QString& key) const {
    if (key.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> content =
        files::readAll(m_folder + u'/' + keyFileName(key), files::readLimit::syncedValue);
    return content ? valueOfFileContent(*content) : std::nullopt;
}

void FolderKeyValueStore::write(const QString& key, const QVariant& value) {
    // Without the folder there is no account to write to, and making the folder would pretend there were one.
    if (key.isEmpty() || !signedIn())
        return;
    const QString fileName = keyFileName(key);
    files::writeAtomically(m_folder + u'/' + fileName, fileContentOfValue(value), files::Access::OwnerOnly);
    recordOwnChange(fileName);
}

// Takes over only this file's signature from the scan. Adopting the whole scan would swallow a
// change another program made to a different key in the meantime, and settle would never report
// it.
void FolderKeyValueStore::recordOwnChange(const QString& fileName) {
    const Snapshot now = scan();
    if (const auto it = now.constFind(fileName); it != now.cend())
        m_known.insert(fileName, *it);
    else
        m_known.remove(fileName);
    watchFolder(now);
}

FolderKeyValueStore::Snapshot FolderKeyValueStore::scan() const {
    Snapshot snapshot;
    for (const QString& fileName : QDir(m_folder).entryList(QDir::Files)) {
        if (!keyOfFileName(fileName))
            continue;
        if (const std::optional<files::FileSignature> signature = files::fileSignature(m_folder + u'/' + fileName))
            snapshot.insert(fileName, *signature);
    }
    return snapshot;
}

// The folder's own watch sees files come and go (an atomic write is one of those); the watches on the files see
// a sync tool that rewrites a file in place. While the folder is missing, its nearest existing parent is watched, so
// that its appearance (the user sets up the sync tool while the app runs) is seen.
void FolderKeyValueStore::watchFolder(const Snapshot& snapshot) {
    // With "/a/b/c" as the folder and only "/a" present, "/a" is watched. Once "b" appears, settle
    // calls this again and the watch moves down to "/a/b", and so on until the folder itself
    // exists.
    if (!files::isFolder(m_folder)) {
        const QString parent = nearestExistingParent();
        QStringList stale = m_watcher.files() + m_watcher.directories();
        stale.removeAll(parent);
        if (!stale.isEmpty())
            m_watcher.removePaths(stale);
        if (!parent.isEmpty() && !m_watcher.directories().contains(parent)) {
            m_watcher.addPath(parent);
            // A folder made between the look and the watch would go unseen.
            if (nearestExistingParent() != parent)
                m_settleTimer.start();
        }
        return;
    }
    // Once the folder exists, the watches on its parents go, or unrelated changes there would keep
    // starting the timer.
    QStringList parents = m_watcher.directories();
    parents.removeAll(m_folder);
    if (!parents.isEmpty())
        m_watcher.removePaths(parents);
    QStringList wanted;
    if (!m_watcher.directories().contains(m_folder))
        wanted.append(m_folder);
    const QStringList watchedFiles = m_watcher.files();
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        const QString path = m_folder + u'/' + it.key();
        if (!watchedFiles.contains(path))
            wanted.append(path);
    }
    if (!wanted.isEmpty())
        m_watcher.addPaths(wanted);
}

QString FolderKeyValueStore::nearestExistingParent() const {
    QString path = QFileInfo(m_folder).absolutePath();
    while (!files::isFolder(path)) {
        // The root is its own parent, which ends the climb when no folder is found.
        const QString up = QFileInfo(path).absolutePath();
        if (up == path)
            return {};
        path = up;
    }
    return path;
}

void FolderKeyValueStore::settle() {
    const bool present = files::isFolder(m_folder);
    const bool appeared = present && !m_present;
    m_present = present;
    const Snapshot now = scan();
    // Renewed even when nothing differs: Qt stops watching a file that was removed or replaced,
    // and an atomic write, this store's own included, replaces it.
    watchFolder(now);
    // The folder's appearance is the account's: something to pull even while the folder is still empty.
    if (now == m_known && !appeared)
        return;
    // Updated before the signal, so that a slot that writes or removes a key works on the current
    // state and the same change is not announced twice.
    m_known = now;
    emit changedExternally();
}

} // namespace quorvel
