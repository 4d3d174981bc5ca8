#include "profiles/profile_store.h"

#include "platform/clock.h"
#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/json.h"
#include "profiles/app_paths.h"
#include "profiles/hooks.h"
#include "profiles/profile_json.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <utility>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// Letter case ignored the way people read it: full case mapping, so "ß" matches "SS".
QString caseFolded(const QString& text) {
    return text.toUpper().toLower().normalized(QString::NormalizationForm_C);
}

bool isAscii(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Whether a and b read the same with case ignored; foldedB is caseFolded(b). Folding ASCII text is lower-casing it,
// so two ASCII texts compare without building either folded form: the engine matches every running copy this way
// at every look at the running apps.
bool sameCaseFolded(const QString& a, const QString& b, const QString& foldedB) {
    if (isAscii(a) && isAscii(b))
        return a.compare(b, Qt::CaseInsensitive) == 0;
    return caseFolded(a) == foldedB;
}

QString parentFolder(const QString& path) {
    return path.left(std::max<qsizetype>(path.lastIndexOf(u'/'), 1));
}

QByteArray digest(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

ProfileStore& ProfileStore::shared() {
    static ProfileStore store(paths::profilesFileURL(), paths::profilesRootURL(), Clock::system(), Hooks::shared());
    return store;
}

ProfileStore::ProfileStore(QString filePath, QString profilesRoot, Clock& clock, Hooks& hooks, QObject* parent)
    : QObject(parent), m_filePath(std::move(filePath)), m_profilesRoot(std::move(profilesRoot)), m_clock(clock),
      m_hooks(hooks) {
    load();
}

void ProfileStore::setProfiles(const QList<Profile>& profiles) {
    if (profiles == m_profiles)
        return;
    m_profiles = profiles;
    emit profilesChanged();
}

void ProfileStore::setDismissedImports(const QSet<QString>& dismissed) {
    if (dismissed == m_dismissedImports)
        return;
    m_dismissedImports = dismissed;
    emit dismissedImportsChanged();
}

std::optional<Profile> ProfileStore::profile(const QUuid& id) const {
    const auto it = std::find_if(m_profiles.cbegin(), m_profiles.cend(), [&](const Profile& p) { return p.id == id; });
    return it == m_profiles.cend() ? std::nullopt : std::optional<Profile>(*it);
}

std::optional<ProfileStore::SaveFailure> ProfileStore::update(const Profile& profile) {
    const auto it =
        std::find_if(m_profiles.cbegin(), m_profiles.cend(), [&](const Profile& p) { return p.id == profile.id; });
    if (it == m_profiles.cend())
        return std::nullopt;
    QList<Profile> changed = m_profiles;
    changed[it - m_profiles.cbegin()] = profile;
    setProfiles(changed);
    return save();
}

std::optional<ProfileStore::SaveFailure> ProfileStore::remove(const QUuid& id) {
    QList<Profile> kept = m_profiles;
    kept.removeIf([&](const Profile& p) { return p.id == id; });
    // Recorded whether sync is on or not: the removal reaches the other machines with the next document.
    m_removedProfiles = joined(m_removedProfiles, {{id, double(m_clock.now().toMSecsSinceEpoch()) / 1000.0}});
    setProfiles(kept);
    return save();
}

std::optional<ProfileStore::SaveFailure> ProfileStore::save() {
    try {
        files::createPrivateFolder(parentFolder(m_filePath));
    } catch (const Error&) {
        // The write below fails too and says so.
    }
    const std::optional<SaveFailure> failure = write();
    m_hooks.noteLocalChange();
    return failure;
}

std::optional<ProfileStore::SaveFailure> ProfileStore::replaceAll(const QList<Profile>& profiles,
                                                                  const RemovedProfiles& removed) {
    m_removedProfiles = removed;
    setProfiles(profiles);
    return write();
}

namespace {

// The reason without the file's path in front: the notice names the file already.
QString withoutPath(const Error& error, const QString& path) {
    QString reason = error.message();
    if (const QString prefix = path + QStringLiteral(": "); reason.startsWith(prefix))
        reason = reason.mid(prefix.size());
    return reason;
}

} // namespace

std::optional<ProfileStore::SaveFailure> ProfileStore::write() {
    QJsonArray profiles;
    for (const Profile& profile : m_profiles)
        profiles.append(profileToJson(profile));
    QStringList dismissed(m_dismissedImports.cbegin(), m_dismissedImports.cend());
    dismissed.sort();
    QJsonObject document{
        {u"version"_s, 1},
        {u"profiles"_s, profiles},
        {u"dismissedImports"_s, QJsonArray::fromStringList(dismissed)},
    };
    if (!m_removedProfiles.isEmpty())
        document.insert(u"removedProfiles"_s, removedProfilesToJson(m_removedProfiles));
    QList<KeptFile> kept;
    if (std::optional<SaveFailure> failure = keepUnreadableFile(kept))
        return failed(*failure);
    if (std::optional<SaveFailure> failure = keepChangedFile(kept))
        return failed(*failure);
    const QByteArray bytes = json::prettyText(document);
    std::optional<SaveFailure> failure;
    try {
        // Profile variables often hold access tokens. The file is only ever replaced whole, so a write that fails
        // leaves it as it was.
        files::writeAtomically(m_filePath, bytes, files::Access::OwnerOnly);
        m_knownFile = files::fileSignature(m_filePath);
        m_knownDigest = digest(bytes);
        // The unreadable file is aside and the list shown is now the one in the file.
        m_listUnread = false;
        m_lastSaveFailure.reset();
    } catch (const Error& error) {
        // The list in memory stays as it is.
        failure = SaveFailure{SaveFailure::Cause::write, withoutPath(error, m_filePath)};
    }
    if (kept.isEmpty())
        return failure ? failed(*failure) : std::nullopt;
    // The notice of the kept file tells of the failure too.
    m_lastSaveFailure = failure;
    for (KeptFile& file : kept) {
        file.saveError = failure ? failure->reason : QString();
        m_keptFiles.append(file);
    }
    emit keptFilesChanged();
    return failure;
}

QString ProfileStore::describe(const SaveFailure& failure) {
    switch (failure.cause) {
    case SaveFailure::Cause::keepChanged:
        return u"Another program changed profiles.json, and its version couldn't be kept aside (%1), so the profiles "
               u"shown here couldn't be saved. profiles.json still holds that version."_s.arg(failure.reason);
    case SaveFailure::Cause::keepUnreadable:
        return u"profiles.json couldn't be read, and it couldn't be kept aside (%1), so the profiles shown here "
               u"couldn't be saved. profiles.json is as it was."_s.arg(failure.reason);
    case SaveFailure::Cause::write:
        break;
    }
    return u"The profiles shown here couldn't be saved (%1). profiles.json is as it was."_s.arg(failure.reason);
}

std::optional<ProfileStore::SaveFailure> ProfileStore::failed(SaveFailure failure) {
    m_lastSaveFailure = failure;
    emit saveFailed();
    return failure;
}

QList<ProfileStore::KeptFile> ProfileStore::takeKeptFiles() {
    return std::exchange(m_keptFiles, {});
}

// A copy first: until the new list is in place, the file keeps what it holds. A file that cannot be read cannot be
// copied; a rename needs only the folder.
ProfileStore::Aside ProfileStore::keepAside(const QString& reason) {
    Aside aside;
    if (files::isFolder(m_filePath)) {
        // Nothing could replace a folder; it is moved out of the way whole.
        aside = {files::setAside(m_filePath, reason, m_clock.now()), true};
    } else {
        try {
            aside = {files::keepCopyAside(m_filePath, reason, m_clock.now()), false};
        } catch (const Error&) {
            aside = {files::setAside(m_filePath, reason, m_clock.now()), true};
        }
    }
    // It holds every profile's variables, as the file did.
    try {
        files::setMode(aside.path, 0600);
    } catch (const Error&) {
        // It lies in the app's own folder, which only its owner may enter.
    }
    return aside;
}

// An unreadable file may still hold every profile the user had; writing over it would lose them for good.
std::optional<ProfileStore::SaveFailure> ProfileStore::keepUnreadableFile(QList<KeptFile>& kept) {
    if (!m_fileUnreadable)
        return std::nullopt;
    if (!files::exists(m_filePath, files::Links::DoNotFollow)) {
        m_fileUnreadable = false;
        return std::nullopt;
    }
    try {
        kept.append(KeptFile{keepAside(u"unreadable"_s).path, KeptFile::Reason::unreadable, {}});
    } catch (const Error& error) {
        return SaveFailure{SaveFailure::Cause::keepUnreadable, withoutPath(error, m_filePath)};
    }
    m_fileUnreadable = false;
    // What lies there now is the file itself (copied aside) or nothing (moved aside); either may be replaced.
    m_knownFile = files::fileSignature(m_filePath);
    m_knownDigest.reset();
    return std::nullopt;
}

// Another program (a sync tool, a second copy of the app, the user's editor) wrote the file since this store read or
// wrote it: what it wrote is kept next to the file instead of being lost to the list in memory.
std::optional<ProfileStore::SaveFailure> ProfileStore::keepChangedFile(QList<KeptFile>& kept) {
    const std::optional<files::FileSignature> signature = files::fileSignature(m_filePath);
    if (signature == m_knownFile)
        return std::nullopt;
    if (signature && holdsKnownBytes()) {
        m_knownFile = signature;
        return std::nullopt;
    }
    if (signature) {
        // Taken before the copy: a change in between is then seen as another change, never taken for the copy.
        const std::optional<QByteArray> content = files::readAll(m_filePath, files::readLimit::json);
        Aside aside;
        try {
            aside = keepAside(u"changed"_s);
        } catch (const Error& error) {
            return SaveFailure{SaveFailure::Cause::keepChanged, withoutPath(error, m_filePath)};
        }
        kept.append(KeptFile{aside.path, KeptFile::Reason::changed, {}});
        // That version is safe beside the file now: replacing it is no loss, and a save that fails leaves it for
        // the next one to replace without keeping it twice.
        if (aside.moved) {
            m_knownFile.reset();
            m_knownDigest.reset();
        } else {
            m_knownFile = signature;
            m_knownDigest = content ? std::optional<QByteArray>(digest(*content)) : std::nullopt;
        }
        return std::nullopt;
    }
    m_knownFile.reset();
    m_knownDigest.reset();
    return std::nullopt;
}

bool ProfileStore::holdsKnownBytes() const {
    if (!m_knownDigest)
        return false;
    const std::optional<QByteArray> content = files::readAll(m_filePath, files::readLimit::json);
    return content && digest(*content) == *m_knownDigest;
}

void ProfileStore::load() {
    // Taken before the read: a change in between is then seen as a change, never taken for what was read.
    m_knownFile = files::fileSignature(m_filePath);
    const std::optional<QByteArray> content = files::readAll(m_filePath, files::readLimit::json);
    if (!content) {
        m_fileUnreadable = files::exists(m_filePath, files::Links::DoNotFollow);
        m_listUnread = m_fileUnreadable;
        return;
    }
    m_knownDigest = digest(*content);
    try {
        const ProfileFileContent file = profileFileFromJson(*content, referenceSeconds(m_clock.now()));
        setProfiles(file.profiles);
        setDismissedImports(file.dismissedImports);
        m_removedProfiles = file.removedProfiles;
        m_readAtLoad = true;
    } catch (const json::DecodeError&) {
        m_fileUnreadable = true;
        m_listUnread = true;
    }
}

std::optional<Profile> ProfileStore::profileMatching(const QString& key) const {
    const QString lowered = key.toLower();
    const QString folded = caseFolded(key);
    for (const Profile& profile : m_profiles)
        if (paths::shortId(profile.id) == lowered || sameCaseFolded(profile.name, key, folded))
            return profile;
    return std::nullopt;
}

std::optional<QString> ProfileStore::folderConflict(const QString& desktopDir, const QString& codeDir,
                                                    const std::optional<QUuid>& excluding) const {
    const QString d = files::folderKey(desktopDir);
    const QString c = files::folderKey(codeDir);
    for (const Profile& other : m_profiles) {
        if (excluding && other.id == *excluding)
            continue;
        const QString pd = files::folderKey(other.desktopDir);
        const QString pc = files::folderKey(other.codeDir);
        if (pd == d || pc == d || pd == c || pc == c)
            return u"“%1” already uses one of these folders. Profiles must never share storage."_s.arg(other.name);
    }
    return std::nullopt;
}

bool ProfileStore::usesFolder(const QString& folder) const {
    const QString key = files::folderKey(folder);
    return std::any_of(m_profiles.cbegin(), m_profiles.cend(), [&key, &folder](const Profile& profile) {
        for (const QString& own : {profile.desktopDir, profile.codeDir}) {
            if (!own.isEmpty() && (files::folderKey(own) == key || files::liesInside(own, folder)))
                return true;
        }
        return false;
    });
}

ProfileStore::Folders ProfileStore::newFolders(const QString& name) const {
    Profile named;
    named.name = name;
    const QString slug = named.slug();
    // A profile whose folder was deleted outside the app still owns its name: a copy made there would mix into it.
    const auto taken = [this](const QString& base) {
        return files::exists(base, files::Links::DoNotFollow) || usesFolder(base);
    };
    QString base = m_profilesRoot + u'/' + slug;
    for (int n = 2; taken(base); ++n)
        base = m_profilesRoot + u'/' + slug + u'-' + QString::number(n);
    return {base + u"/desktop"_s, base + u"/code"_s};
}

} // namespace quorvel
