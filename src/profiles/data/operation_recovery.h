#pragma once

#include "platform/held_file.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

class ProfileStore;

// The longest record of a data operation that is read; anything longer is no record this app wrote.
inline constexpr qsizetype maxOperationRecordBytes = 64 * 1024;

// Undoes, at start-up, every data operation whose record a former run of the app left in the folder of records: an
// end of the app that nothing could catch (the display going away, a crash, a kill) cut it off between its steps.
// An import or duplicate that had not added its profile loses its unfinished copy; a replacement gets the folders it
// had moved aside back in place of the partial copy, and its former source back in the profile. An operation that
// had added its profile is finished already, and only its record goes.
//
// A record is read as a claim to check, never as an order: a folder is removed or moved only when it lies where the
// operation puts it (a fresh folder directly in the profiles folder, or a folder inside it of the profile named)
// and is, by its identity on disk, the very item the operation noted; anything else in a record is left alone, and
// a record that cannot be read is set aside. Records another process still holds, and their folders, are not
// touched. Only the process that holds the single-instance lock runs this, before anything can open a profile.
//
// Gives what the user should be told, one sentence per operation; a record whose undoing failed stays for the next
// start to try again.
QStringList recoverDataOperations(ProfileStore& store, const QString& folder);

// The same in two steps, for a caller that keeps its thread free while a large unfinished copy is removed: the
// constructor does everything that reads or changes the store, on the store's thread, and leaves the removals of
// unfinished copies, with their records still held, to removeUnfinishedCopies, which may run on any thread. A record
// goes only once its copy has gone, so an end of the app in between leaves it for the next start.
class DataRecovery final {
public:
    DataRecovery(ProfileStore& store, const QString& folder);

    // Whether anything is left for removeUnfinishedCopies.
    bool hasRemovals() const { return !m_removals.empty(); }
    // Removes each unfinished copy the constructor found; called once.
    void removeUnfinishedCopies();
    // What the user should be told, one sentence per operation in the order of the records; complete once the
    // removals have run.
    QStringList notices() const;

private:
    struct Removal {
        HeldFile record;
        QString folder;
        // Where in the notices its outcome goes.
        qsizetype slot = 0;
        QString removedNotice;
        QString failedNotice;
    };
    std::vector<std::optional<QString>> m_notices;
    std::vector<Removal> m_removals;
};

namespace detail {
// Called before each removal of an unfinished copy, on the thread that removes it; an empty function removes it.
// Tests hold the removal with it.
void setUnfinishedCopyRemovalHook(std::function<void()> hook);
} // namespace detail

} // namespace quorvel
