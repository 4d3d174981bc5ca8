#pragma once

#include "platform/held_file.h"
#include "profiles/data/operation_record.h"

#include <QString>

#include <memory>

namespace quorvel {

// The record of one data operation this process has under way, in a folder of such records: written before the
// operation's first step, brought up to date as it goes, and removed after its last step. While this process runs
// it holds the record, so the start-up of another process leaves it alone; once the process has ended, however it
// ended, a record still there tells the next start what to undo. Shared by the steps of the operation, which run
// one after another on the main thread.
class PendingOperation final {
public:
    // Writes the record into the folder, which is made owner-only when missing. Throws an error that names the
    // operation and why its record could not be written; the operation must then not start.
    static std::shared_ptr<PendingOperation> begin(const QString& folder, const OperationRecord& record);

    PendingOperation(const PendingOperation&) = delete;
    PendingOperation& operator=(const PendingOperation&) = delete;

    const OperationRecord& record() const { return m_record; }

    // Replaces the record. Throws the file system's error; the former record then stays.
    void note(const OperationRecord& record);

    // The operation has taken its last step, or put everything back as it was: the record goes.
    void end();

private:
    PendingOperation(HeldFile file, OperationRecord record) : m_file(std::move(file)), m_record(std::move(record)) {}

    HeldFile m_file;
    OperationRecord m_record;
    bool m_ended = false;
};

} // namespace quorvel
