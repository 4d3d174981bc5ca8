#pragma once

#include "platform/file_ops.h"
#include "platform/key_value_store.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QTimer>

#include <optional>

namespace quorvel {

// The file name that holds a key's value: the key with every character other than ASCII letters, digits, "-", "_"
// and "." (and a leading ".") written as "%XX" of its UTF-8 bytes, followed by ".value". Names of anything else a
// sync tool or an atomic write leaves in the folder (hidden files, temporary files, "x.value.tmp") do not decode.
QString keyFileName(const QString& key);
// The key a file name holds, or none when the name is not one keyFileName gives.
std::optional<QString> keyOfFileName(const QString& fileName);

// A value file holds "data" or "number" and a line break, then the bytes of the data or the number's shortest
// decimal text that reads back as the same double. The form is kept that plain because other machines write it.
QByteArray fileContentOfValue(const QVariant& value);
// The value a file holds: data (QByteArray) or a number (double); none for anything else, whatever another machine
// wrote there.
std::optional<QVariant> valueOfFileContent(const QByteArray& content);

// The store kept in one folder, each value in a file of its own, written atomically and readable by the owner
// only. The folder is watched; what changed there, other than by this object's writes, is reported after
// it has settled. The folder is never created: while it is missing, reads find nothing and writes do nothing, and
// its appearance is reported as a change. A write into a folder that is there but cannot be written throws.
class FolderKeyValueStore final : public KeyValueStore {
    Q_OBJECT

public:
    FolderKeyValueStore(QString folder, std::chrono::milliseconds settleTime, QObject* parent = nullptr);

    QString folder() const { return m_folder; }

    bool signedIn() const override;
    std::optional<QByteArray> data(const QString& key) const override;
    void setData(const QString& key, const QByteArray& value) override;
    double number(const QString& key) const override;
    void setNumber(const QString& key, double value) override;
    void remove(const QString& key) override;
    QVariantMap dictionary() const override;
    // The sync tool does the exchange; this looks at the folder again, also when it has only just appeared.
    void synchronize() override;

private:
    using Snapshot = QHash<QString, files::FileSignature>;

    std::optional<QVariant> value(const QString& key) const;
    void write(const QString& key, const QVariant& value);
    // Takes the folder's state after a change of this object's own, so it is not reported.
    void recordOwnChange(const QString& fileName);
    Snapshot scan() const;
    void watchFolder(const Snapshot& snapshot);
    // The closest folder above the store's that exists; empty when none does.
    QString nearestExistingParent() const;
    void settle();

    QString m_folder;
    QFileSystemWatcher m_watcher;
    QTimer m_settleTimer;
    // The folder as this object last saw it or left it.
    Snapshot m_known;
    // Whether the folder was there at the last look.
    bool m_present = false;
};

} // namespace quorvel
