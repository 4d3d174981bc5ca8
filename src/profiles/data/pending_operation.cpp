/*
 * Keeps an operation's record in step between memory and a held JSON file. The first version is
 * written before the caller touches folders, later versions replace file and memory together, and
 * the end removes the file or leaves it marked finished. Callers that could not undo their work
 * skip the end, so the record stays.
 */
#include "profiles/data/pending_operation.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "profiles/app_paths.h"

#include <QUuid>

namespace quorvel {

namespace {

using namespace Qt::StringLiterals;

QString quoted(const QString& text) {
    return u"“"_s + text + u"”"_s;
}

// The operation as the user asked for it.
QString operationName(const OperationRecord& record) {
    switch (record.kind) {
    case OperationRecord::Kind::importCopy:
        return u"Copying %1"_s.arg(quoted(record.sourceName));
    case OperationRecord::Kind::duplicate:
        return u"Duplicating %1"_s.arg(quoted(record.sourceName));
    case OperationRecord::Kind::replace:
        // One arg call fills both places, so a profile named “%2” stays as text; chained calls
        // would substitute into it.
        return u"Replacing the data of %1 with %2"_s.arg(quoted(record.profileName), quoted(record.sourceName));
    }
    return {};
}

} // namespace

std::shared_ptr<PendingOperation> PendingOperation::begin(const QString& folder, const OperationRecord& record) {
    try {
        files::createPrivateFolder(folder);
        const QString path = files::joinPath(folder, QUuid::createUuid().toString(QUuid::WithoutBraces) + u".json"_s);
        // The constructor is private, which rules out std::make_shared here.
        return std::shared_ptr<PendingOperation>(
            new PendingOperation(HeldFile::create(path, operationRecordToJson(record)), record));
    } catch (const Error& error) {
        throw Error(error.code(),
                    u"%1 couldn't start: Quorvel keeps a record of it in %2 until it is done, so that a copy cut off "
                    u"midway can be undone, and that folder can't be written (%3)."_s.arg(
                        operationName(record), quoted(paths::homeRelative(folder)), error.reason()));
    }
}

void PendingOperation::note(const OperationRecord& record) {
    // The file goes first: if this throws, m_record still matches the former record.
    m_file.rewrite(operationRecordToJson(record));
    m_record = record;
}

void PendingOperation::end() {
    // Set before the removal, so a second call does nothing even if the first removal failed.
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
