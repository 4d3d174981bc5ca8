#include "profiles/data/pending_operation.h"

#include "platform/file_ops.h"

#include <QUuid>

namespace quorvel {

std::shared_ptr<PendingOperation> PendingOperation::begin(const QString& folder, const OperationRecord& record) {
    files::createPrivateFolder(folder);
    const QString path =
        files::joinPath(folder, QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".json"));
    return std::shared_ptr<PendingOperation>(
        new PendingOperation(HeldFile::create(path, operationRecordToJson(record)), record));
}

void PendingOperation::note(const OperationRecord& record) {
    m_file.rewrite(operationRecordToJson(record));
    m_record = record;
}

void PendingOperation::end() {
    if (std::exchange(m_ended, true))
        return;
    // Only a folder of records that has become read-only stops the removal: the record then says the operation
    // finished, so that the next start does not undo it.
    OperationRecord finished = m_record;
    finished.finished = true;
    if (!m_file.removeOrOverwrite(operationRecordToJson(finished)))
        qWarning("Could not remove the record %s", qUtf8Printable(m_file.path()));
}

} // namespace quorvel
