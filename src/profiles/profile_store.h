#pragma once

#include "platform/file_ops.h"
#include "profiles/profile.h"
#include "profiles/profile_json.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

class Clock;
struct Hooks;

// The owner of the profile list and of the import suggestions the user dismissed, kept in "profiles.json". Every
// change goes through it and is written at once; views observe the two published fields.
class ProfileStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<Profile> profiles READ profiles WRITE setProfiles NOTIFY profilesChanged)
    Q_PROPERTY(
        QSet<QString> dismissedImports READ dismissedImports WRITE setDismissedImports NOTIFY dismissedImportsChanged)

public:
    // The app's store over its profile file, loaded on first use.
    static ProfileStore& shared();

    // Loads filePath; new profile folders go into profilesRoot.
    ProfileStore(QString filePath, QString profilesRoot, Clock& clock, Hooks& hooks, QObject* parent = nullptr);

    QList<Profile> profiles() const { return m_profiles; }
    // Callers add or reorder by setting the list, then save.
    void setProfiles(const QList<Profile>& profiles);

    QSet<QString> dismissedImports() const { return m_dismissedImports; }
    void setDismissedImports(const QSet<QString>& dismissed);

    // The profiles removed here or, through sync, on another machine, kept in the file with the list.
    RemovedProfiles removedProfiles() const { return m_removedProfiles; }

    // Why the list could not be saved, in words for the user.
    struct SaveFailure {
        enum class Cause {
            write,         // the new file could not be written
            keepChanged,   // another program's version could be neither copied nor moved aside
            keepUnreadable // the file that could not be read could be neither copied nor moved aside
        };
        Cause cause = Cause::write;
        QString reason;
        friend bool operator==(const SaveFailure&, const SaveFailure&) = default;
    };

    // A copy of the first profile with the id.
    std::optional<Profile> profile(const QUuid& id) const;
    // Replaces the first profile with the same id in place and saves; does nothing for an unknown id.
    std::optional<SaveFailure> update(const Profile& profile);
    // Removes every profile with the id, records the removal for sync and saves, also when none had it.
    std::optional<SaveFailure> remove(const QUuid& id);
    // Writes the file, then notes a local change for sync, also when the write failed. A failure is given back and
    // announced by saveFailed; the list in memory stays as it is.
    std::optional<SaveFailure> save();
    // Sets the list and the removed profiles and writes them without noting a local change: for data that came
    // from sync.
    std::optional<SaveFailure> replaceAll(const QList<Profile>& profiles, const RemovedProfiles& removed);
    // The failure in a sentence for the user, naming the file and why.
    static QString describe(const SaveFailure& failure);
    // The reason of the last failed save; none once a save went through.
    std::optional<SaveFailure> lastSaveFailure() const { return m_lastSaveFailure; }

    // The first profile whose short id is the key lower-cased or whose name equals it ignoring letter case.
    std::optional<Profile> profileMatching(const QString& key) const;
    // A message naming the first other profile that uses one of the folders, or none.
    std::optional<QString> folderConflict(const QString& desktopDir, const QString& codeDir,
                                          const std::optional<QUuid>& excluding = std::nullopt) const;

    struct Folders {
        QString desktopDir;
        QString codeDir;
    };
    // Whether a stored profile's folder is the folder or lies inside it, whether or not it exists on disk.
    bool usesFolder(const QString& folder) const;

    // Fresh folders for a new profile of that name, named by its slug, in a base folder that neither exists nor
    // holds a stored profile's folder; nothing is created.
    Folders newFolders(const QString& name) const;

    // Whether the folder holds Claude Desktop data: one of its marker entries exists inside it.
    static bool isClaudeDataFolder(const QString& folder);
    // Every existing Claude data folder on this machine, read afresh: the default folder as "Default", then each
    // "Claude-<name>" folder of the application-support folder in code-point order of its name.
    static QList<ImportCandidate> discoverImportCandidates();
    // The found candidates that no profile uses as its own Desktop folder and that the user has not dismissed.
    QList<ImportCandidate> importCandidates() const;

    QString filePath() const { return m_filePath; }
    // Whether the list was read from the file at load: false when there was no file, or one that could not be read,
    // so that a profile missing from the list is no proof that it is gone.
    bool readAtLoad() const { return m_readAtLoad; }
    // Whether the list shown is the user's list: false from a load that found a file it could not read until a
    // save has put a new list in its place (the file kept aside), so that sync neither spreads nor replaces a list
    // that is not the user's.
    bool holdsUsersList() const { return !m_listUnread; }
    // The folder that holds the folders of every profile the app created.
    QString profilesRoot() const { return m_profilesRoot; }

    // A version of the file that a write would have replaced, kept beside it, readable by its owner only.
    struct KeptFile {
        enum class Reason {
            changed,   // another program wrote the file after this store read or wrote it
            unreadable // the file could not be read at load
        };
        QString path;
        Reason reason = Reason::changed;
        // Why the list shown could not be saved in the file's place, which then still holds this version; empty when
        // it was saved.
        QString saveError;
        friend bool operator==(const KeptFile&, const KeptFile&) = default;
    };
    // The files kept aside that the user has not been told of yet, each handed over once.
    QList<KeptFile> takeKeptFiles();
    // Whether the file was there at load but could not be read and has not been set aside yet: the list is empty
    // until the first save, which keeps the file aside before it writes.
    bool fileUnreadable() const { return m_fileUnreadable; }

signals:
    void profilesChanged();
    void dismissedImportsChanged();
    // A file was kept aside.
    void keptFilesChanged();
    // A save failed; lastSaveFailure says why. Not emitted when a kept file carries the failure.
    void saveFailed();

private:
    void load();
    std::optional<SaveFailure> write();
    std::optional<SaveFailure> failed(SaveFailure failure);
    // Each keeps the file aside when it must not be lost to the write, and adds it to kept; gives why it could not,
    // and the write must not happen.
    std::optional<SaveFailure> keepUnreadableFile(QList<KeptFile>& kept);
    std::optional<SaveFailure> keepChangedFile(QList<KeptFile>& kept);
    struct Aside {
        QString path;
        bool moved = false;
    };
    // A copy of the file's bytes (through a link, the bytes it names); where none can be made, the file itself moved
    // aside. Throws Error when neither can be done.
    Aside keepAside(const QString& reason);
    // Whether the file holds the bytes this store last read or wrote; a tool that only touched it changed nothing.
    bool holdsKnownBytes() const;

    QString m_filePath;
    QString m_profilesRoot;
    Clock& m_clock;
    Hooks& m_hooks;
    QList<Profile> m_profiles;
    QSet<QString> m_dismissedImports;
    RemovedProfiles m_removedProfiles;
    // The file was there at load but could not be read: it is kept aside before anything overwrites it.
    bool m_fileUnreadable = false;
    // The same, until a new list is saved in its place.
    bool m_listUnread = false;
    bool m_readAtLoad = false;
    std::optional<SaveFailure> m_lastSaveFailure;
    // The file as this store loaded or last wrote it; none when there was none.
    std::optional<files::FileSignature> m_knownFile;
    // The digest of the bytes this store last read or wrote; none when there were none.
    std::optional<QByteArray> m_knownDigest;
    QList<KeptFile> m_keptFiles;
};

} // namespace quorvel
