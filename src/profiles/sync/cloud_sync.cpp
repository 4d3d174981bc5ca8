#include "profiles/sync/cloud_sync.h"

#include "platform/clock.h"
#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/json.h"
#include "platform/key_value_store.h"
#include "platform/png_data.h"
#include "platform/preferences_domain.h"
#include "profiles/app_paths.h"
#include "profiles/app_settings.h"
#include "profiles/failure_text.h"
#include "profiles/hooks.h"
#include "profiles/profile_store.h"

#include <QImage>
#include <QImageReader>
#include <QScopedValueRollback>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <utility>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

const QString enabledKey = u"cloudSyncEnabled"_s;
const QString localStampKey = u"cloudLocalStamp"_s;
const QString syncedBeforeKey = u"cloudSyncedBefore"_s;
// The id this machine signs its documents with, made at its first push.
const QString machineKey = u"cloudMachine"_s;

const QString documentKey = u"doc"_s;
const QString iconKeyPrefix = u"icon."_s;

const QString notSyncedText = u"Not synced yet"_s;
const QString syncedText = u"Synced with iCloud"_s;
// There is no account to sign in to here: the folder and the tool that keeps it in step are what the user sets up.
const QString signInText = u"Set up a file-sync tool that keeps ~/Library/Mobile Documents/Quorvel the same on your "
                           u"machines to sync"_s;
const QString notWrittenText = u"Not synced: the iCloud folder could not be written (%1)"_s;
const QString listUnreadText = u"Not synced: profiles.json couldn't be read. Sync goes on once the profiles shown here "
                               u"are saved."_s;

QString iconKey(const QUuid& id) {
    return iconKeyPrefix + paths::idText(id);
}

QString stampKey(const QUuid& id) {
    return u"iconstamp."_s + paths::idText(id);
}

// Sync state is best kept, never a reason to stop: a value that cannot be stored now is stored with the next one.
void storeDefault(PreferencesDomain& defaults, const QString& key, const QVariant& value) {
    try {
        defaults.setValue(key, value);
    } catch (const Error&) {
    }
}

} // namespace

CloudSync& CloudSync::shared() {
    static CloudSync sync(KeyValueStore::defaultStore(), PreferencesDomain::standardUserDefaults(),
                          ProfileStore::shared(), AppSettings::shared(), Hooks::shared(), Clock::system(),
                          paths::iconsURL());
    return sync;
}

CloudSync::CloudSync(KeyValueStore& kv, PreferencesDomain& defaults, ProfileStore& store, AppSettings& settings,
                     Hooks& hooks, Clock& clock, QString iconsFolder, CloudSyncTimings timings, QObject* parent)
    : QObject(parent), m_kv(kv), m_defaults(defaults), m_store(store), m_settings(settings), m_hooks(hooks),
      m_clock(clock), m_iconsFolder(std::move(iconsFolder)), m_listWasUnread(!store.holdsUsersList()),
      m_status(notSyncedText) {
    m_defaults.registerDefaults({{enabledKey, true}});
    m_enabled = m_defaults.boolValue(enabledKey);
    m_pushTimer.setSingleShot(true);
    m_pushTimer.setInterval(timings.pushDelay);
    connect(&m_pushTimer, &QTimer::timeout, this, &CloudSync::push);
    m_hooks.noteLocalChange.install([this] { noteLocalChange(); });
}

CloudSync::~CloudSync() {
    m_hooks.noteLocalChange.install({});
}

void CloudSync::setEnabled(bool on) {
    if (on != m_enabled) {
        m_enabled = on;
        emit enabledChanged();
    }
    storeDefault(m_defaults, enabledKey, on);
    if (!on)
        return;
    start();
    pull(false);
}

void CloudSync::start() {
    if (!m_enabled || m_started)
        return;
    m_started = true;
    connect(
        &m_kv, &KeyValueStore::changedExternally, this, [this] { pull(false); }, Qt::QueuedConnection);
    m_kv.synchronize();
    pull(false);
}

void CloudSync::syncNow() {
    m_kv.synchronize();
    pull(true);
}

void CloudSync::pull(bool preferLocal) {
    exchange(preferLocal ? Turn::syncNow : Turn::pull);
}

void CloudSync::noteLocalChange() {
    if (!m_enabled || m_applying)
        return;
    setLocalStamp(nowSeconds());
    m_pushTimer.start();
}

bool CloudSync::push() {
    return exchange(Turn::push);
}

std::optional<CloudSync::Doc> CloudSync::readDocument() const {
    const std::optional<QByteArray> data = m_kv.data(documentKey);
    if (!data)
        return std::nullopt;
    try {
        return decodeSyncDocument(*data);
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
}

// Whichever side is newer gives the values of the profiles both have and the switches; "Sync Now" and a push of a
// change made here keep this machine's. A machine that has nothing and never synced takes the document's.
bool CloudSync::exchange(Turn turn) {
    if (!m_enabled)
        return false;
    // A list that could not be read is not the user's: pushed, it would take every profile off the other machines;
    // merged, it would hide the file's profiles behind the document's.
    if (!m_store.holdsUsersList()) {
        m_listWasUnread = true;
        setStatus(listUnreadText);
        return false;
    }
    if (m_listWasUnread) {
        // The user saved a new list in the unreadable one's place: it joins the others as a new machine's would.
        m_listWasUnread = false;
        storeDefault(m_defaults, syncedBeforeKey, false);
    }
    if (!m_kv.signedIn()) {
        setStatus(signInText);
        return false;
    }
    const std::optional<Doc> document = readDocument();
    if (!document)
        return upload();
    const double local = localStamp();
    const double remote = document->updatedAt;
    const bool newMachine = m_store.profiles().isEmpty() && !m_defaults.boolValue(syncedBeforeKey);
    const bool remoteWins = newMachine || (turn == Turn::pull && remote > local);
    // A machine's first sync keeps its own profiles behind the others'; later the newer side's order stands.
    const bool remoteFirst = remoteWins || !m_defaults.boolValue(syncedBeforeKey);
    const bool documentLacks = merge(*document, remoteWins, remoteFirst);
    if (remoteWins)
        setLocalStamp(remote);
    const bool localIsNewer = !remoteWins && (turn != Turn::pull || !(remote == local));
    if (documentLacks || localIsNewer)
        return upload();
    storeDefault(m_defaults, syncedBeforeKey, true);
    markSynced();
    return true;
}

bool CloudSync::merge(const Doc& document, bool remoteWins, bool remoteFirst) {
    const QScopedValueRollback applying(m_applying, true);
    const QList<Profile> before = m_store.profiles();
    const RemovedProfiles removed = joined(m_store.removedProfiles(), document.removedProfiles);
    QSet<QUuid> remoteIds;
    for (const SyncProfile& remote : document.profiles)
        remoteIds.insert(remote.id);

    QList<Profile> result;
    QSet<QUuid> ids;
    const auto take = [&](const Profile& profile) {
        ids.insert(profile.id);
        result.append(profile);
    };
    const auto takeRemote = [&](const SyncProfile& remote) {
        if (removed.contains(remote.id) || ids.contains(remote.id))
            return;
        const std::optional<Profile> existing = m_store.profile(remote.id);
        take(existing && !remoteWins ? *existing : fromRemote(remote, existing));
    };
    const auto takeLocal = [&](const Profile& local) {
        if (!removed.contains(local.id) && !ids.contains(local.id))
            take(local);
    };
    if (remoteFirst) {
        for (const SyncProfile& remote : document.profiles)
            takeRemote(remote);
        for (const Profile& local : before)
            takeLocal(local);
    } else {
        for (const Profile& local : before)
            takeLocal(local);
        for (const SyncProfile& remote : document.profiles)
            takeRemote(remote);
    }
    if (result != before || removed != m_store.removedProfiles()) {
        m_store.replaceAll(result, removed);
        m_hooks.syncShellWrappers(m_store.profiles());
    }
    if (remoteWins) {
        const SyncSettings& settings = document.settings;
        m_settings.setUseProfileIcons(settings.useProfileIcons);
        m_settings.setShowInDock(settings.showInDock);
        m_settings.setQuitProfilesWithApp(settings.quitProfilesWithApp);
        m_settings.setRouteSignInLinks(settings.routeSignInLinks);
        m_settings.setProfileShortcuts(settings.profileShortcuts);
    }
    // What the other machines lack: a profile of this machine or a removal made here.
    const bool lacksProfile =
        std::any_of(result.cbegin(), result.cend(), [&](const Profile& p) { return !remoteIds.contains(p.id); });
    const bool lacksRemoval = std::any_of(removed.keyBegin(), removed.keyEnd(),
                                          [&](const QUuid& id) { return !document.removedProfiles.contains(id); });
    return lacksProfile || lacksRemoval;
}

// The profile as the document has it: an existing one keeps what is this machine's own; a new one gets fresh
// folders, made at once, so a later remote profile of the same name gets the next free folder.
Profile CloudSync::fromRemote(const SyncProfile& remote, const std::optional<Profile>& existing) {
    Profile profile;
    if (existing) {
        profile = *existing;
        if (remote.dockIcon)
            profile.dockIcon = *remote.dockIcon;
    } else {
        const ProfileStore::Folders folders = m_store.newFolders(remote.name);
        files::tryCreateFolders(folders.desktopDir);
        files::tryCreateFolders(folders.codeDir);
        profile.id = remote.id;
        profile.desktopDir = folders.desktopDir;
        profile.codeDir = folders.codeDir;
        profile.createdAt = remote.createdAt;
        profile.dockIcon = remote.dockIcon.value_or(DockIconStyle::claude);
    }
    profile.name = remote.name;
    profile.color = remote.color;
    profile.symbol = remote.symbol;
    profile.openAtStart = remote.openAtStart;
    profile.notes = remote.notes;
    profile.env = remote.env;
    applyImage(profile, remote.customIconStamp);
    return profile;
}

bool CloudSync::upload() {
    if (!m_enabled)
        return false;
    // The folder may have gone since the look before the merge (the sync tool sets itself up again).
    if (!m_kv.signedIn()) {
        setStatus(signInText);
        return false;
    }
    // std::max keeps its first argument when the two cannot be compared, so a damaged stamp gives way to now.
    const double stamp = std::max(nowSeconds(), localStamp());
    setLocalStamp(stamp);
    Doc document{stamp, {}, {}, m_store.removedProfiles(), machineId()};
    const QList<Profile> profiles = m_store.profiles();
    for (const Profile& profile : profiles)
        document.profiles.append(syncProfile(profile));
    document.settings =
        SyncSettings{m_settings.useProfileIcons(), m_settings.showInDock(), m_settings.quitProfilesWithApp(),
                     m_settings.routeSignInLinks(), m_settings.profileShortcuts()};
    const std::optional<QByteArray> data = encodeSyncDocument(document);
    if (!data)
        return false;
    try {
        uploadImages();
        m_kv.setData(documentKey, *data);
    } catch (const Error& error) {
        setStatus(notWrittenText.arg(failureText(error)));
        return false;
    }
    m_kv.synchronize();
    storeDefault(m_defaults, syncedBeforeKey, true);
    markSynced();
    return true;
}

QString CloudSync::machineId() {
    QString id = m_defaults.value(machineKey).toString();
    if (id.isEmpty()) {
        id = paths::idText(QUuid::createUuid());
        storeDefault(m_defaults, machineKey, id);
    }
    return id;
}

// Images go up before the document that names them, and only when their stamp differs from the one already up.
void CloudSync::uploadImages() {
    const QList<Profile> profiles = m_store.profiles();
    for (const Profile& profile : profiles) {
        if (!profile.customIconStamp)
            continue;
        if (m_kv.number(stampKey(profile.id)) == *profile.customIconStamp)
            continue;
        const std::optional<QByteArray> png = iconPNG(imageFile(profile.id));
        if (!png)
            continue;
        m_kv.setData(iconKey(profile.id), *png);
        m_kv.setNumber(stampKey(profile.id), *profile.customIconStamp);
    }
    // Only images this machine knows to be stale go: a profile it has without one, or one that was removed. The image
    // of a profile only another machine has yet stays for the machines that have it. Stamp keys stay: their fifth
    // character is "s", so the prefix never matches them.
    QSet<QString> stale;
    for (const Profile& profile : profiles)
        if (!profile.customIconStamp)
            stale.insert(iconKey(profile.id));
    const RemovedProfiles removed = m_store.removedProfiles();
    for (auto it = removed.keyBegin(); it != removed.keyEnd(); ++it)
        stale.insert(iconKey(*it));
    const QStringList keys = m_kv.dictionary().keys();
    for (const QString& key : keys)
        if (stale.contains(key))
            m_kv.remove(key);
}

void CloudSync::applyImage(Profile& profile, const std::optional<double>& remoteStamp) {
    const QString file = imageFile(profile.id);
    if (!remoteStamp) {
        if (profile.customIconStamp) {
            files::tryRemoveItem(file);
            profile.customIconStamp.reset();
        }
        return;
    }
    if (profile.customIconStamp == remoteStamp && files::exists(file))
        return;
    // The document may arrive before its image: what the icon key holds then is the previous image, which taken
    // under the new stamp would never be fetched again.
    if (m_kv.number(stampKey(profile.id)) != *remoteStamp)
        return;
    const std::optional<QByteArray> png = m_kv.data(iconKey(profile.id));
    if (!png)
        return;
    files::tryCreateFolders(m_iconsFolder);
    profile.customIconStamp = remoteStamp;
    try {
        files::writeInPlace(file, *png);
    } catch (const Error&) {
        // The profile still takes the stamp; the badge falls back until an image arrives with a newer one.
    }
}

void CloudSync::markSynced() {
    const QDateTime now = m_clock.now();
    if (now != m_lastSync) {
        m_lastSync = now;
        emit lastSyncChanged();
    }
    setStatus(syncedText);
}

void CloudSync::setStatus(const QString& status) {
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

double CloudSync::localStamp() const {
    return m_defaults.value(localStampKey).toDouble();
}

void CloudSync::setLocalStamp(double stamp) {
    storeDefault(m_defaults, localStampKey, stamp);
}

double CloudSync::nowSeconds() const {
    return double(m_clock.now().toMSecsSinceEpoch()) / 1000.0;
}

QString CloudSync::imageFile(const QUuid& id) const {
    return m_iconsFolder + u'/' + paths::idText(id) + u".png"_s;
}

std::optional<QByteArray> CloudSync::iconPNG(const QString& file) {
    const QImage image = QImageReader(file).read();
    if (image.isNull())
        return std::nullopt;
    for (const int edge : {256, 192, 128}) {
        const std::optional<QByteArray> png = pngData(image, edge);
        if (png && png->size() <= maxIconBytes)
            return png;
    }
    return std::nullopt;
}

} // namespace quorvel
