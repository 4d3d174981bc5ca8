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
    m_last = stamp();
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FileChangeWatch::look);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FileChangeWatch::look);
}

FileChangeWatch::Stamp FileChangeWatch::stamp() const {
    const QFileInfo file(m_path);
    if (!file.exists())
        return {};
    return {true, file.size(), file.lastModified()};
}

void FileChangeWatch::look() {
    // A replaced file is a new one: its watch is set again.
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
    const Stamp now = stamp();
    if (now == m_last)
        return;
    m_last = now;
    emit changed();
}

} // namespace quorvel
