#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

namespace quorvel {

// Tells of changes to one file that other programs write, create and replace. An atomic write puts a new file in the
// old one's place, which a watch on the file alone stops seeing, so the folder is watched as well; a change of the
// folder counts only when the file's presence, size or modification time differ from the last look.
class FileChangeWatch final : public QObject {
    Q_OBJECT

public:
    explicit FileChangeWatch(const QString& path, QObject* parent = nullptr);

signals:
    void changed();

private:
    struct Stamp {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;

        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    Stamp stamp() const;
    void look();

    QString m_path;
    QFileSystemWatcher m_watcher;
    Stamp m_last;
};

} // namespace quorvel
