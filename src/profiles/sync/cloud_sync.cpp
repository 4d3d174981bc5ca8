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

#include <algorithm>
#include <utility>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

const QString enabledKey = u"cloudSyncEnabled"_s;
const QString localStampKey = u"cloudLocalStamp"_s;
const QString syncedBeforeKey = u"cloudSyncedBefore"_s;
// True while this machine's own profiles may not be up (sync was turned back on, or a push failed or found no
// account), false once a push has put the whole list up: until then a newer document is merged, never taken whole,
// so that profiles only this machine has are never dropped.
const QString mergePendingKey = u"cloudMergePending"_s;

const QString documentKey = u"doc"_s;
const QString iconKeyPrefix = u"icon."_s;

const QString notSyncedText = u"Not synced yet"_s;
const QString syncedText = u"Synced with iCloud"_s;
const QString signInText = u"Sign in to iCloud in System Settings to sync"_s;
const QString notWrittenText = u"Not synced: the iCloud folder could not be written (%1)"_s;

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
      m_clock(clock), m_iconsFolder(std::move(iconsFolder)), m_status(notSyncedText) {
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
    const bool turnedOn = on && !m_enabled;
    if (on != m_enabled) {
        m_enabled = on;
        emit enabledChanged();
    }
    storeDefault(m_defaults, enabledKey, on);
    if (!on)
        return;
    // Profiles made here while sync was off carry no stamp of their own, so a newer document would drop them: the
    // pulls keep them the way a first sync does, until the merged list is up.
    if (turnedOn)
        storeDefault(m_defaults, mergePendingKey, true);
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
    if (!m_enabled)
        return;
    if (!m_kv.signedIn()) {
        setStatus(signInText);
        return;
    }
    const double local = localStamp();
    const std::optional<Doc> document = readDocument();
    if (!document) {
        upload();
        return;
    }
    const double remote = document->updatedAt;
    // A machine whose own profiles may not be up merges whatever its stamp says: pushing its list over the
    // document, even a list newer than it, would drop the profiles only the other machines have.
    if (mergePending())
        apply(*document, true, localWinsMerge(*document, preferLocal));
    else if (preferLocal)
        upload();
    else if (remote > local)
        apply(*document, false, false);
    else if (remote == local)
        markSynced();
    else
        upload();
}

void CloudSync::noteLocalChange() {
    if (!m_enabled || m_applying)
        return;
    setLocalStamp(nowSeconds());
    m_pushTimer.start();
}

bool CloudSync::mergePending() const {
    return !m_defaults.boolValue(syncedBeforeKey) || m_defaults.boolValue(mergePendingKey);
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

// In a merge, profiles on both sides and the switches take the values of the newer side, or this machine's for
// "Sync Now"; a machine that has nothing and never synced takes the document's.
bool CloudSync::localWinsMerge(const Doc& document, bool preferLocal) const {
    if (m_store.profiles().isEmpty() && !m_defaults.boolValue(syncedBeforeKey))
        return false;
    return preferLocal || !(document.updatedAt > localStamp());
}

bool CloudSync::push() {
    if (!m_enabled)
        return false;
    // The account may have appeared since the last pull (the sync folder is set up while the app runs): the
    // document there is read and merged first, so this machine's list never replaces one it has not seen.
    if (m_kv.signedIn() && mergePending())
        if (const std::optional<Doc> document = readDocument()) {
            apply(*document, true, localWinsMerge(*document, false));
            return !mergePending();
        }
    return upload();
}

bool CloudSync::upload() {
    if (!m_enabled)
        return false;
    if (!m_kv.signedIn()) {
        // Nothing goes up without the account: until something does, the pulls keep this machine's own profiles.
        storeDefault(m_defaults, mergePendingKey, true);
        return false;
    }
    // std::max keeps its first argument when the two cannot be compared, so a damaged stamp gives way to now.
    const double stamp = std::max(nowSeconds(), localStamp());
    setLocalStamp(stamp);
    Doc document{stamp, {}, {}};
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
        // Nothing of this machine is up: taking the next newer document whole would drop the profiles only this
        // machine has, so the pulls merge until a push goes through.
        storeDefault(m_defaults, mergePendingKey, true);
        setStatus(notWrittenText.arg(failureText(error)));
        return false;
    }
    m_kv.synchronize();
    // The whole list is up, merged profiles included.
    storeDefault(m_defaults, syncedBeforeKey, true);
    storeDefault(m_defaults, mergePendingKey, false);
    markSynced();
    return true;
}

// Images go up before the document that names them, and only when their stamp differs from the one already up.
void CloudSync::uploadImages() {
    QSet<QString> keep;
    for (const Profile& profile : m_store.profiles()) {
        if (!profile.customIconStamp)
            continue;
        keep.insert(iconKey(profile.id));
        if (m_kv.number(stampKey(profile.id)) == *profile.customIconStamp)
            continue;
        const std::optional<QByteArray> png = iconPNG(imageFile(profile.id));
        if (!png)
            continue;
        m_kv.setData(iconKey(profile.id), *png);
        m_kv.setNumber(stampKey(profile.id), *profile.customIconStamp);
    }
    // Stamp keys stay: their fifth character is "s", so the prefix never matches them.
    const QStringList keys = m_kv.dictionary().keys();
    for (const QString& key : keys)
        if (key.startsWith(iconKeyPrefix) && !keep.contains(key))
            m_kv.remove(key);
}

void CloudSync::apply(const Doc& document, bool firstTime, bool localWins) {
    const QScopedValueRollback applying(m_applying, true);
    QList<Profile> result;
    QSet<QUuid> ids;
    for (const SyncProfile& remote : document.profiles) {
        Profile profile;
        if (const std::optional<Profile> existing = m_store.profile(remote.id)) {
            profile = *existing;
            if (localWins) {
                ids.insert(profile.id);
                result.append(profile);
                continue;
            }
            if (remote.dockIcon)
                profile.dockIcon = *remote.dockIcon;
        } else {
            // Made at once, so a later remote profile of the same name gets the next free folder.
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
        ids.insert(profile.id);
        result.append(profile);
    }
    // Elsewhere profiles missing from the document leave the list; their folders and images stay on disk.
    if (firstTime)
        for (const Profile& local : m_store.profiles())
            if (!ids.contains(local.id))
                result.append(local);
    m_store.replaceAll(result);

    if (!localWins) {
        const SyncSettings& settings = document.settings;
        m_settings.setUseProfileIcons(settings.useProfileIcons);
        m_settings.setShowInDock(settings.showInDock);
        m_settings.setQuitProfilesWithApp(settings.quitProfilesWithApp);
        m_settings.setRouteSignInLinks(settings.routeSignInLinks);
        m_settings.setProfileShortcuts(settings.profileShortcuts);
    }

    setLocalStamp(document.updatedAt);
    m_hooks.syncShellWrappers(m_store.profiles());
    if (!firstTime) {
        markSynced();
        return;
    }
    // The merged list goes up at once. This machine counts as synced only once it is up: until then the profiles
    // only this machine has live here alone, and every pull merges again.
    setLocalStamp(nowSeconds());
    if (!upload() && !m_kv.signedIn())
        setStatus(signInText);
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
