#pragma once

#include "platform/error.h"
#include "profiles/app_paths.h"
#include "profiles/data/copy_runner.h"
#include "profiles/data/operation_record.h"
#include "profiles/profile.h"
#include "profiles/profile_store.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace quorvel {

class Clock;
class PendingOperation;

// The long operations that move whole profile folders: replacing a profile's data with a backup kept, copying
// sessions, duplicating a profile and turning existing Claude data into a new profile. Each runs its copy through
// the copy runner, so only one runs at a time and its progress shows; a start while another copy runs is refused
// with code 4 before anything changes. Each hands its result, or the error it failed with (its own codes, or the
// file system's error with its text), back on the main thread, as long as the context object lives. Nothing is
// ever overwritten: copies go to folders that do not exist yet, and data that is replaced is moved aside first.
// An import, a duplicate and a replacement each keep a record of what they are doing in the folder of operation
// records from before their first step to after their last, so that the next start can undo one that an end of the
// app cut off (see recoverDataOperations); one whose record cannot be written does not start.
class ProfileData final {
public:
    using Failed = std::function<void(const Error&)>;

    static ProfileData& shared();

    ProfileData(ProfileStore& store, CopyRunner& runner, Clock& clock,
                QString operationsFolder = paths::operationsURL());
    ProfileData(const ProfileData&) = delete;
    ProfileData& operator=(const ProfileData&) = delete;

    // Moves the profile's folders aside to "<folder>.backup-<yyyyMMdd-HHmmss>" and copies the source's folders in
    // their place; the backups stay. Refuses, changing nothing, when a folder of the profile does not lie inside
    // the profiles folder (code 5) or is one of the source's (code 6). When anything fails after the first move,
    // the profile's folders are put back as they were: a folder the copy made whole goes, and whatever else stands
    // in a folder's place (what the profile's Claude Code wrote there meanwhile) is moved aside, as the error says.
    void replaceProfileData(const Profile& profile, const ImportCandidate& source, QObject* context,
                            std::function<void()> done, Failed failed);

    // Adds the source's Claude Code and Desktop sessions that the target lacks, overwriting nothing, and hands back
    // the number of files added.
    void copySessions(const Profile& source, const Profile& target, QObject* context, std::function<void(int)> done,
                      Failed failed);

    // Copies both folders of the profile into fresh folders for the name and adds the copy as a new profile with
    // the source's colour, symbol and variables.
    void duplicateProfile(const Profile& source, const QString& name, QObject* context,
                          std::function<void(const Profile&)> done, Failed failed);

    // Copies existing Claude data into fresh folders and adds it as a new profile under the first free name among
    // the candidate's, then that name with " 2", " 3", ...
    void importCopy(const ImportCandidate& candidate, ProfileColor color, QObject* context,
                    std::function<void(const Profile&)> done, Failed failed);

    // A new, empty profile of that name, colour and symbol with the Claude icon style: fresh folders for the name
    // under the profiles folder are created and the profile is appended and saved. Throws code 3, creating nothing,
    // when another profile uses one of the folders, the file system's error when a folder cannot be made, or code 8
    // when the list could not be saved; the profile is not added then.
    Profile createEmptyProfile(const QString& name, ProfileColor color, const QString& symbol);

    // Copies the candidate's two folders to the given paths, which must not exist yet, then points the copied
    // plugin lists at the new Code folder and, for Claude Code's default folder, brings along the home folder's
    // ".claude.json".
    void copyProfileData(const ImportCandidate& candidate, const QString& desktopDir, const QString& codeDir,
                         QObject* context, std::function<void()> done, Failed failed);

private:
    using Continuation = std::function<void(const CopyOutcome&)>;

    void copyData(const ImportCandidate& candidate, const QString& desktopDir, const QString& codeDir,
                  Continuation then);
    Profile newProfile(const QUuid& id, const QString& name, ProfileColor color, const QString& symbol,
                       const QString& desktopDir, const QString& codeDir) const;
    // Writes the record of an import or duplicate, then makes the fresh base folder of the new folders and notes
    // which item it is, so that only that very folder is ever removed for the operation. Throws, having changed
    // nothing, when either cannot be done.
    std::shared_ptr<PendingOperation> beginCopyInto(OperationRecord::Kind kind, const QUuid& id, const QString& name,
                                                    const QString& sourceName, const ProfileStore::Folders& folders);
    // Removes what a failed duplicate or import copied, so that no folder is left that no profile owns, and ends its
    // record; gives the error to report, saying where the copy still lies when it could not be removed (its record
    // then stays, so the next start tries again).
    Error discardCopy(PendingOperation& pending, const ProfileStore::Folders& folders, const Error& error) const;
    // Adds the profile unless another one uses its folders (code 3), with both folders created. Throws code 8, the
    // profile taken off the list again, when the list could not be saved.
    void add(const Profile& profile);

    ProfileStore& m_store;
    CopyRunner& m_runner;
    Clock& m_clock;
    QString m_operationsFolder;
};

} // namespace quorvel
