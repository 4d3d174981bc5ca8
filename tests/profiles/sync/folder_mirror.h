#pragma once

#include "platform/file_ops.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>

namespace quorvel::testsupport {

// A file-sync tool between two machines' sync folders, as simple as they come: every few milliseconds, a value file
// that is newer on one side, or missing on the other, is copied over the other side's, with its time kept (through a
// file of its own renamed into place, as such tools write). It never removes a file.
class FolderMirror final : public QObject {
public:
    FolderMirror(QString first, QString second) : m_first(std::move(first)), m_second(std::move(second)) {
        m_timer.setInterval(std::chrono::milliseconds(20));
        connect(&m_timer, &QTimer::timeout, this, [this] {
            copyNewer(m_first, m_second);
            copyNewer(m_second, m_first);
        });
        m_timer.start();
    }

    void pause() { m_timer.stop(); }
    void resume() { m_timer.start(); }

private:
    static void copyNewer(const QString& from, const QString& to) {
        if (!files::isFolder(from) || !files::isFolder(to))
            return;
        for (const QString& name : QDir(from).entryList({QStringLiteral("*.value")}, QDir::Files)) {
            const std::optional<files::FileSignature> source = files::fileSignature(from + u'/' + name);
            const std::optional<files::FileSignature> target = files::fileSignature(to + u'/' + name);
            if (!source || (target && target->modifiedNs >= source->modifiedNs))
                continue;
            const std::optional<QByteArray> bytes = files::readAll(from + u'/' + name, 1 << 20);
            if (!bytes)
                continue;
            const QString partial = to + QStringLiteral("/.mirror-") + name;
            QFile file(partial);
            if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size())
                continue;
            file.close();
            const timespec times[2]{
                {0, UTIME_OMIT},
                {time_t(source->modifiedNs / 1'000'000'000), long(source->modifiedNs % 1'000'000'000)}};
            ::utimensat(AT_FDCWD, QFile::encodeName(partial).constData(), times, 0);
            ::rename(QFile::encodeName(partial).constData(), QFile::encodeName(to + u'/' + name).constData());
        }
    }

    QString m_first;
    QString m_second;
    QTimer m_timer;
};

} // namespace quorvel::testsupport
