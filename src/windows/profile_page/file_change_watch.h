#pragma once

#include "platform/file_ops.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <optional>

namespace quorvel {

// Tells of changes to one file that other programs write, create and replace. An atomic write puts a new file in the
// old one's place, which a watch on the file alone stops seeing, so the folder is watched as well; a change of the
// folder counts only when the file's presence or signature differ from the last look.
class FileChangeWatch final : public QObject {
    Q_OBJECT

public:
    explicit FileChangeWatch(const QString& path, QObject* parent = nullptr);

signals:
    void changed();

private:
    void look();

    QString m_path;
    QFileSystemWatcher m_watcher;
    std::optional<files::FileSignature> m_last;
};

} // namespace quorvel
