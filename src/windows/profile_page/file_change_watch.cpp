/*
 * Reduces raw file and folder notifications to one signal that fires only when the file's
 * signature differs from the stored one. Both kinds of notification end in the same method, which
 * first restores a lost file watch and then compares.
 */
#include "windows/profile_page/file_change_watch.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel {

FileChangeWatch::FileChangeWatch(const QString& path, QObject* parent) : QObject(parent), m_path(path) {
    const QFileInfo file(path);
    if (file.dir().exists())
        m_watcher.addPath(file.absolutePath());
    if (file.exists())
        m_watcher.addPath(path);
    // The starting point for the first comparison, so that an unrelated change in the folder is
    // not reported as a change of the file.
    m_last = files::fileSignature(path);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FileChangeWatch::look);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FileChangeWatch::look);
}

void FileChangeWatch::look() {
    // A replaced file is a new one: its watch is set again.
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
    const std::optional<files::FileSignature> now = files::fileSignature(m_path);
    if (now == m_last)
        return;
    m_last = now;
    emit changed();
}

} // namespace quorvel
