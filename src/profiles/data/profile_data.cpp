#include "profiles/data/profile_data.h"

#include "platform/clock.h"
#include "platform/data_copy.h"
#include "platform/file_ops.h"
#include "platform/item_identity.h"
#include "profiles/app_paths.h"
#include "profiles/failure_text.h"
#include "profiles/data/copy_progress.h"
#include "profiles/data/copy_runner.h"
#include "profiles/data/pending_operation.h"
#include "profiles/data/plugin_copy.h"
#include "profiles/data/replacement_undo.h"
#include "profiles/data/setup_copy.h"
#include "profiles/profile_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// The callback, called only while the context object lives.
template <typename... Args>
std::function<void(Args...)> whileAlive(QObject* context, std::function<void(Args...)> callback) {
    return [guard = QPointer<QObject>(context), callback = std::move(callback)](Args... args) {
        if (guard)
            callback(args...);
    };
}

// A failure found before any work started still reaches the caller later, like every other result.
void failLater(QObject* context, const ProfileData::Failed& failed, const Error& error) {
    QTimer::singleShot(0, context, [failed, error] { failed(error); });
}

QString parentFolder(const QString& path) {
    return QFileInfo(path).path();
}

// Makes a folder that must not exist yet, its parent already there; a folder already there fails with EEXIST's text.
void makeFreshFolder(const QString& path) {
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0)
        throw FileError(path, QString::fromLocal8Bit(std::strerror(errno)));
}

// Puts moved folders back where they were, in the order they were moved; a folder that cannot go back stays
// under its backup name. True when all went back.
bool moveBack(const QList<CopyPair>& moves) {
    bool allBack = true;
    for (const CopyPair& move : moves) {
        try {
            files::moveItem(move.destination, move.source);
        } catch (const Error&) {
            qWarning("Could not move %s back", qUtf8Printable(move.destination));
            allBack = false;
        }
    }
    return allBack;
}

// How a rollback went: the error to report, and whether the profile is as it was.
struct RollBack {
    Error error;
    bool complete = false;
};

// The copy's error as the user should read it. The copy makes only items that are not there yet, so an item already
// there in a profile's folder, or the folder itself, was made by another program meanwhile: Claude Code, run with
// the profile's command, makes its folder and its files at once.
// A file error reaches here as its message alone: "<path>: <the system's text>".
Error toldOfOtherWriters(const Error& error, const Profile& profile) {
    const QString suffix = u": "_s + QString::fromLocal8Bit(std::strerror(EEXIST));
    if (!error.message().endsWith(suffix))
        return error;
    const QString path = error.message().chopped(suffix.size());
    for (const QString& folder : {profile.desktopDir, profile.codeDir}) {
        if (path == folder || files::liesInside(path, folder))
            return Error(
                error.code(),
                u"Another program, such as Claude Code started with the profile's command, wrote into “%1” "
                u"while the new data was being copied there, so the copy stopped."_s.arg(paths::homeRelative(folder)));
    }
    return error;
}

// The profile's folder a failed path lies in, by which the message names it; none for a path outside them.
QString replacedFolderOf(const OperationRecord& record, const QString& path) {
    for (const OperationRecord::Folder& folder : record.folders) {
        if (path == folder.path || files::liesInside(path, folder.path))
            return folder.path;
    }
    return {};
}

// Undoes a replacement whose copy failed: the folders the copy made whole go, whatever else stands in the profile's
// places is moved aside as at the start after a cut-off replacement, and the backups move back. Gives the error to
// report: the copy's own, then where anything moved aside is kept and, when the profile could not be put back as it
// was, where its data now is.
RollBack rollBack(const OperationRecord& record, const QStringList& copied, const Error& error) {
    for (const QString& folder : copied)
        files::tryRemoveDataCopy(folder);
    QStringList kept;
    const bool complete = !putReplacedFoldersBack(record, kept);
    QString message = failureText(error, replacedFolderOf(record, error.path()));
    if (complete && kept.isEmpty())
        return {Error(error.code(), message), true};
    if (!message.endsWith(u'.'))
        message += u'.';
    message += keptAsideSentence(kept);
    if (complete)
        return {Error(error.code(), message), true};
    QStringList stranded;
    for (const OperationRecord::Folder& folder : record.folders) {
        if (movedAside(record, folder))
            stranded.append(u"“%1”"_s.arg(paths::homeRelative(folder.path + record.backupSuffix)));
    }
    return {Error(error.code(), message + u" The profile could not be put back as it was: its own data is in "_s +
                                    stranded.join(u" and "_s) + u'.'),
            false};
}

} // namespace

ProfileData& ProfileData::shared() {
    static ProfileData data(ProfileStore::shared(), CopyRunner::shared(), Clock::system());
    return data;
}

ProfileData::ProfileData(ProfileStore& store, CopyRunner& runner, Clock& clock, QString operationsFolder)
    : m_store(store), m_runner(runner), m_clock(clock), m_operationsFolder(std::move(operationsFolder)) {}

void ProfileData::replaceProfileData(const Profile& profile, const ImportCandidate& source, QObject* context,
                                     std::function<void()> done, Failed failed) {
    // Moves made so far, as (folder, backup).
    QList<CopyPair> moves;
    std::shared_ptr<PendingOperation> pending;
    try {
        m_runner.refuseWhileCopying();
        // Only folders the app made for the profile are replaced; a profile that uses Claude's own folders in
        // place would lose them to the backup names. The stored paths tell which they are: a folder of the app's
        // that is a link to elsewhere is still the app's, and only the link is moved aside.
        const QString root = QDir::cleanPath(m_store.profilesRoot()) + u'/';
        const auto madeByApp = [&root](const QString& folder) { return QDir::cleanPath(folder).startsWith(root); };
        if (!madeByApp(profile.desktopDir) || !madeByApp(profile.codeDir))
            throw Error(5, u"“%1” uses the original folders in place, so there is nothing to re-copy. Create a new "
                           u"profile with Copy instead."_s.arg(profile.name));
        for (const QString& own : {profile.desktopDir, profile.codeDir}) {
            const QString key = files::folderKey(own);
            if (key == files::folderKey(source.desktopDir) || key == files::folderKey(source.codeDir))
                throw Error(6, u"That is this profile's own folder."_s);
        }
        // The sources are the ones found when the menu was drawn; one deleted since would leave the profile with
        // its data moved aside and nothing in its place.
        if (!files::isFolder(source.desktopDir))
            throw Error(
                7, u"%1 can't replace the data of “%2”: its folder %3 no longer exists. Nothing was changed."_s.arg(
                       u"“"_s + source.name + u"”"_s, profile.name, paths::homeRelative(source.desktopDir)));
        const QString suffix = u".backup-"_s + m_clock.now().toLocalTime().toString(u"yyyyMMdd-HHmmss"_s);
        // What the profile is before the first move: the folders about to be moved aside, by their identity, and
        // the source its data came from.
        const std::optional<Profile> stored = m_store.profile(profile.id);
        pending = PendingOperation::begin(m_operationsFolder,
                                          {.kind = OperationRecord::Kind::replace,
                                           .profile = profile.id,
                                           .profileName = profile.name,
                                           .sourceName = source.name,
                                           .folders = {{profile.desktopDir, itemIdentity(profile.desktopDir)},
                                                       {profile.codeDir, itemIdentity(profile.codeDir)}},
                                           .backupSuffix = suffix,
                                           .importedFrom = stored ? stored->importedFrom : profile.importedFrom,
                                           .newSource = source.desktopDir});
        for (const QString& folder : {profile.desktopDir, profile.codeDir}) {
            if (!files::exists(folder, files::Links::DoNotFollow))
                continue;
            files::moveItem(folder, folder + suffix);
            moves.append({folder, folder + suffix});
        }
    } catch (const Error& error) {
        if (moveBack(moves) && pending)
            pending->end();
        failLater(context, failed, error);
        return;
    }
    copyData(source, profile.desktopDir, profile.codeDir,
             [this, profile, source, pending, done = whileAlive(context, std::move(done)),
              failed = whileAlive(context, std::move(failed))](const CopyOutcome& outcome) {
                 if (outcome.error) {
                     const RollBack rolledBack =
                         rollBack(pending->record(), outcome.copied, toldOfOtherWriters(*outcome.error, profile));
                     if (rolledBack.complete)
                         pending->end();
                     failed(rolledBack.error);
                     return;
                 }
                 files::tryCreateFolders(profile.desktopDir);
                 files::tryCreateFolders(profile.codeDir);
                 // The copy can take long: edits made to the profile meanwhile are kept.
                 Profile replaced = m_store.profile(profile.id).value_or(profile);
                 replaced.importedFrom = source.desktopDir;
                 const std::optional<ProfileStore::SaveFailure> failure = m_store.update(replaced);
                 pending->end();
                 if (failure) {
                     failed(Error(8, ProfileStore::describe(*failure) + u" The data itself was replaced."_s));
                     return;
                 }
                 done();
             });
}

void ProfileData::copySessions(const Profile& source, const Profile& target, QObject* context,
                               std::function<void(int)> done, Failed failed) {
    QList<CopyPair> pairs;
    for (const QString& item : {u"projects"_s, u"todos"_s, u"history.jsonl"_s})
        pairs.append({source.codeDir + u'/' + item, target.codeDir + u'/' + item});
    for (const QString& item : {u"claude-code-sessions"_s, u"local-agent-mode-sessions"_s})
        pairs.append({source.desktopDir + u'/' + item, target.desktopDir + u'/' + item});
    m_runner.mergeWithProgress(u"Copying sessions from “%1”"_s.arg(source.name), pairs,
                               [done = whileAlive(context, std::move(done)),
                                failed = whileAlive(context, std::move(failed))](const CopyOutcome& outcome) {
                                   if (outcome.error)
                                       failed(*outcome.error);
                                   else
                                       done(outcome.files);
                               });
}

void ProfileData::duplicateProfile(const Profile& source, const QString& name, QObject* context,
                                   std::function<void(const Profile&)> done, Failed failed) {
    const ProfileStore::Folders folders = m_store.newFolders(name);
    const QUuid id = QUuid::createUuid();
    std::shared_ptr<PendingOperation> pending;
    try {
        m_runner.refuseWhileCopying();
        pending = beginCopyInto(OperationRecord::Kind::duplicate, id, name, source.name, folders);
    } catch (const Error& error) {
        failLater(context, failed, error);
        return;
    }
    m_runner.copyWithProgress(u"Duplicating “%1”"_s.arg(source.name),
                              {{source.desktopDir, folders.desktopDir}, {source.codeDir, folders.codeDir}},
                              [this, source, id, name, folders, pending, done = whileAlive(context, std::move(done)),
                               failed = whileAlive(context, std::move(failed))](const CopyOutcome& outcome) {
                                  if (outcome.error) {
                                      failed(discardCopy(*pending, folders, *outcome.error));
                                      return;
                                  }
                                  Profile duplicate = newProfile(id, name, source.color, source.symbol,
                                                                 folders.desktopDir, folders.codeDir);
                                  for (const EnvVar& variable : source.env)
                                      duplicate.env.append({QUuid::createUuid(), variable.key, variable.value});
                                  try {
                                      add(duplicate);
                                  } catch (const Error& error) {
                                      failed(discardCopy(*pending, folders, error));
                                      return;
                                  }
                                  pending->end();
                                  done(duplicate);
                              });
}

void ProfileData::importCopy(const ImportCandidate& candidate, ProfileColor color, QObject* context,
                             std::function<void(const Profile&)> done, Failed failed) {
    const QList<Profile> profiles = m_store.profiles();
    const auto taken = [&profiles](const QString& name) {
        return std::any_of(profiles.cbegin(), profiles.cend(), [&name](const Profile& p) { return p.name == name; });
    };
    QString name = candidate.name;
    for (int n = 2; taken(name); ++n)
        name = candidate.name + u' ' + QString::number(n);
    const ProfileStore::Folders folders = m_store.newFolders(name);
    const QUuid id = QUuid::createUuid();
    std::shared_ptr<PendingOperation> pending;
    try {
        m_runner.refuseWhileCopying();
        pending = beginCopyInto(OperationRecord::Kind::importCopy, id, name, candidate.name, folders);
    } catch (const Error& error) {
        failLater(context, failed, error);
        return;
    }
    copyData(candidate, folders.desktopDir, folders.codeDir,
             [this, candidate, color, id, name, folders, pending, done = whileAlive(context, std::move(done)),
              failed = whileAlive(context, std::move(failed))](const CopyOutcome& outcome) {
                 if (outcome.error) {
                     failed(discardCopy(*pending, folders, *outcome.error));
                     return;
                 }
                 Profile imported = newProfile(id, name, color, {}, folders.desktopDir, folders.codeDir);
                 imported.importedFrom = candidate.desktopDir;
                 try {
                     add(imported);
                 } catch (const Error& addError) {
                     failed(discardCopy(*pending, folders, addError));
                     return;
                 }
                 pending->end();
                 done(imported);
             });
}

void ProfileData::copyProfileData(const ImportCandidate& candidate, const QString& desktopDir, const QString& codeDir,
                                  QObject* context, std::function<void()> done, Failed failed) {
    copyData(candidate, desktopDir, codeDir,
             [done = whileAlive(context, std::move(done)),
              failed = whileAlive(context, std::move(failed))](const CopyOutcome& outcome) {
                 if (outcome.error)
                     failed(*outcome.error);
                 else
                     done();
             });
}

void ProfileData::copyData(const ImportCandidate& candidate, const QString& desktopDir, const QString& codeDir,
                           Continuation then) {
    QObject* context = &m_runner.progress();
    try {
        m_runner.refuseWhileCopying();
        files::createFolders(parentFolder(desktopDir));
    } catch (const Error& error) {
        QTimer::singleShot(0, context, [then, error] { then({.error = error}); });
        return;
    }
    // The plugin lists are rewritten inside the copy run, so that the run ends only once the copy is complete.
    m_runner.copyWithProgress(
        u"Copying “%1”"_s.arg(candidate.name), {{candidate.desktopDir, desktopDir}, {candidate.codeDir, codeDir}},
        std::move(then), [candidate, codeDir] {
            rewritePluginFiles(codeDir, candidate.codeDir);
            if (files::folderKey(candidate.codeDir) == files::folderKey(paths::claudeCodeDefaultURL()))
                seedClaudeJSON(codeDir);
        });
}

Profile ProfileData::createEmptyProfile(const QString& name, ProfileColor color, const QString& symbol) {
    const ProfileStore::Folders folders = m_store.newFolders(name);
    const Profile profile = newProfile(QUuid::createUuid(), name, color, symbol, folders.desktopDir, folders.codeDir);
    try {
        add(profile);
    } catch (const Error&) {
        // Only the empty folders made for it go; anything written into them meanwhile stays.
        for (const QString& folder : {folders.desktopDir, folders.codeDir, parentFolder(folders.desktopDir)})
            QDir().rmdir(folder);
        throw;
    }
    return profile;
}

Profile ProfileData::newProfile(const QUuid& id, const QString& name, ProfileColor color, const QString& symbol,
                                const QString& desktopDir, const QString& codeDir) const {
    Profile profile;
    profile.id = id;
    profile.name = name;
    profile.color = color;
    profile.symbol = symbol;
    profile.desktopDir = desktopDir;
    profile.codeDir = codeDir;
    profile.createdAt = referenceSeconds(m_clock.now());
    profile.dockIcon = DockIconStyle::claude;
    return profile;
}

std::shared_ptr<PendingOperation> ProfileData::beginCopyInto(OperationRecord::Kind kind, const QUuid& id,
                                                             const QString& name, const QString& sourceName,
                                                             const ProfileStore::Folders& folders) {
    const QString base = parentFolder(folders.desktopDir);
    OperationRecord record{
        .kind = kind, .profile = id, .profileName = name, .sourceName = sourceName, .folders = {{base, std::nullopt}}};
    std::shared_ptr<PendingOperation> pending = PendingOperation::begin(m_operationsFolder, record);
    try {
        files::createFolders(parentFolder(base));
        // Never one that is there already: the record would claim it for the copy.
        makeFreshFolder(base);
    } catch (const Error&) {
        pending->end();
        throw;
    }
    record.folders.first().identity = itemIdentity(base);
    try {
        pending->note(record);
    } catch (const Error&) {
        // An empty folder that cannot go is left to the next start, which the record still tells about it.
        if (QDir().rmdir(base))
            pending->end();
        throw;
    }
    return pending;
}

Error ProfileData::discardCopy(PendingOperation& pending, const ProfileStore::Folders& folders,
                               const Error& error) const {
    // The base folder was free when the operation chose it; a profile that has come to name it since keeps it.
    const QString base = parentFolder(folders.desktopDir);
    // The copy is named as the user finds it, not by the file inside it that failed.
    QString message = failureText(error, base);
    if (m_store.usesFolder(base) || files::tryRemoveDataCopy(base)) {
        pending.end();
        return Error(error.code(), message);
    }
    if (!message.endsWith(u'.'))
        message += u'.';
    return Error(error.code(), message + u" Part of the copy is left in “%1”."_s.arg(paths::homeRelative(base)));
}

void ProfileData::add(const Profile& profile) {
    if (const std::optional<QString> conflict = m_store.folderConflict(profile.desktopDir, profile.codeDir))
        throw Error(3, *conflict);
    files::createFolders(profile.desktopDir);
    files::createFolders(profile.codeDir);
    const QList<Profile> before = m_store.profiles();
    m_store.setProfiles(before + QList{profile});
    if (const std::optional<ProfileStore::SaveFailure> failure = m_store.save()) {
        // A profile that is not in the file is gone at the next start: it is not shown as made.
        m_store.setProfiles(before);
        throw Error(8, ProfileStore::describe(*failure));
    }
}

} // namespace quorvel
