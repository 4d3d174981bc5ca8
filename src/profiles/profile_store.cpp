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

void ProfileStore::update(const Profile& profile) {
    const auto it =
        std::find_if(m_profiles.cbegin(), m_profiles.cend(), [&](const Profile& p) { return p.id == profile.id; });
    if (it == m_profiles.cend())
        return;
    QList<Profile> changed = m_profiles;
    changed[it - m_profiles.cbegin()] = profile;
    setProfiles(changed);
    save();
}

void ProfileStore::remove(const QUuid& id) {
    QList<Profile> kept = m_profiles;
    kept.removeIf([&](const Profile& p) { return p.id == id; });
    setProfiles(kept);
    save();
}

void ProfileStore::save() {
    try {
        files::createPrivateFolder(parentFolder(m_filePath));
    } catch (const Error&) {
        // The write below fails too and is ignored the same way.
    }
    write();
    m_hooks.noteLocalChange();
}

void ProfileStore::replaceAll(const QList<Profile>& profiles) {
    setProfiles(profiles);
    write();
}

void ProfileStore::write() {
    QJsonArray profiles;
    for (const Profile& profile : m_profiles)
        profiles.append(profileToJson(profile));
    QStringList dismissed(m_dismissedImports.cbegin(), m_dismissedImports.cend());
    dismissed.sort();
    const QJsonObject document{
        {u"version"_s, 1},
        {u"profiles"_s, profiles},
        {u"dismissedImports"_s, QJsonArray::fromStringList(dismissed)},
    };
    QList<KeptFile> kept;
    if (!keepUnreadableFile(kept) || !keepChangedFile(kept))
        return;
    const QByteArray bytes = json::prettyText(document);
    QString failure;
    try {
        // Profile variables often hold access tokens. The file is only ever replaced whole, so a write that fails
        // leaves it as it was.
        files::writeAtomically(m_filePath, bytes, files::Access::OwnerOnly);
        m_knownFile = files::fileSignature(m_filePath);
        m_knownDigest = digest(bytes);
    } catch (const Error& error) {
        // The list in memory stays as it is. The notice names the file already.
        failure = error.message();
        if (const QString prefix = m_filePath + u": "_s; failure.startsWith(prefix))
            failure = failure.mid(prefix.size());
    }
    if (kept.isEmpty())
        return;
    for (KeptFile& file : kept) {
        file.saveError = failure;
        m_keptFiles.append(file);
    }
    emit keptFilesChanged();
}

QList<ProfileStore::KeptFile> ProfileStore::takeKeptFiles() {
    return std::exchange(m_keptFiles, {});
}

// A copy, never a move: until the new list is in place, the file keeps what it holds.
std::optional<QString> ProfileStore::keepCopy(const QString& reason) {
    QString aside;
    try {
        if (files::isFolder(m_filePath))
            // Nothing could replace a folder; it is moved out of the way whole.
            aside = files::setAside(m_filePath, reason, m_clock.now());
        else
            aside = files::keepCopyAside(m_filePath, reason, m_clock.now());
    } catch (const Error&) {
        return std::nullopt;
    }
    // It holds every profile's variables, as the file did.
    try {
        files::setMode(aside, 0600);
    } catch (const Error&) {
        // It lies in the app's own folder, which only its owner may enter.
    }
    return aside;
}

// An unreadable file may still hold every profile the user had; writing over it would lose them for good.
bool ProfileStore::keepUnreadableFile(QList<KeptFile>& kept) {
    if (!m_fileUnreadable)
        return true;
    if (!files::exists(m_filePath, files::Links::DoNotFollow)) {
        m_fileUnreadable = false;
        return true;
    }
    const std::optional<QString> aside = keepCopy(u"unreadable"_s);
    if (!aside)
        return false;
    kept.append(KeptFile{*aside, KeptFile::Reason::unreadable, {}});
    m_fileUnreadable = false;
    return true;
}

// Another program (a sync tool, a second copy of the app, the user's editor) wrote the file since this store read or
// wrote it: what it wrote is kept next to the file instead of being lost to the list in memory.
bool ProfileStore::keepChangedFile(QList<KeptFile>& kept) {
    const std::optional<files::FileSignature> signature = files::fileSignature(m_filePath);
    if (signature == m_knownFile)
        return true;
    if (signature && holdsKnownBytes()) {
        m_knownFile = signature;
        return true;
    }
    if (signature) {
        // Taken before the copy: a change in between is then seen as another change, never taken for the copy.
        const std::optional<QByteArray> content = files::readAll(m_filePath, files::readLimit::json);
        const std::optional<QString> aside = keepCopy(u"changed"_s);
        if (!aside)
            return false;
        kept.append(KeptFile{*aside, KeptFile::Reason::changed, {}});
        // That version is safe beside the file now: replacing it is no loss, and a save that fails leaves it for
        // the next one to replace without keeping it twice.
        m_knownFile = signature;
        m_knownDigest = content ? std::optional<QByteArray>(digest(*content)) : std::nullopt;
        return true;
    }
    m_knownFile.reset();
    m_knownDigest.reset();
    return true;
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
        m_readAtLoad = !m_fileUnreadable;
        return;
    }
    m_knownDigest = digest(*content);
    try {
        const ProfileFileContent file = profileFileFromJson(*content, referenceSeconds(m_clock.now()));
        setProfiles(file.profiles);
        setDismissedImports(file.dismissedImports);
    } catch (const json::DecodeError&) {
        m_fileUnreadable = true;
        m_readAtLoad = false;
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
