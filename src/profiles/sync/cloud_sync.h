#pragma once

#include "profiles/sync/sync_document.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

namespace quorvel {

class AppSettings;
class Clock;
class KeyValueStore;
class PreferencesDomain;
class ProfileStore;
struct Hooks;

struct CloudSyncTimings {
    // How long after the last local change the document is pushed: a burst of changes is one push.
    std::chrono::milliseconds pushDelay{1500};
};

// Keeps the profile list, the five app-wide switches and the custom badge images the same on every machine of the
// user's account, through the account's key-value store. Profiles travel without their folders: one that arrives
// from another machine gets new, empty folders here. A profile leaves a machine's list only when a document names it
// as removed: every exchange joins both lists and both sets of removed profiles, the newer side (by one stamp each)
// giving the values of the profiles both have and the switches, and whatever the document lacks goes up at once.
// Nothing is exchanged while the profile list could not be read. Everything runs on the main thread.
class CloudSync final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QDateTime lastSync READ lastSync NOTIFY lastSyncChanged)

public:
    using Doc = SyncDocument;

    // Over the account's store, the app's user defaults, store and settings. Needs the application object.
    static CloudSync& shared();

    // Installs itself as the hooks' noteLocalChange; syncShellWrappers is called through hooks. Custom images are
    // the files "<id>.png" in iconsFolder.
    CloudSync(KeyValueStore& kv, PreferencesDomain& defaults, ProfileStore& store, AppSettings& settings, Hooks& hooks,
              Clock& clock, QString iconsFolder, CloudSyncTimings timings = {}, QObject* parent = nullptr);
    ~CloudSync() override;

    bool enabled() const { return m_enabled; }
    // The sync switch. Every assignment stores it; turning it on also starts sync and pulls.
    void setEnabled(bool on);
    QString status() const { return m_status; }
    // The time of the last completed sync; invalid before the first.
    QDateTime lastSync() const { return m_lastSync; }

    // Watches the store for changes from other machines and pulls. Acts once, and only while enabled.
    void start();
    // Brings this machine and the store in step; preferLocal keeps this machine's values over a newer document's.
    void pull(bool preferLocal);
    // "Sync Now": asks the store to exchange, then pulls with this machine's values winning.
    void syncNow();
    // Stamps a local change and pushes once the changes have paused. Does nothing while sync is off or while a
    // pull is being applied.
    void noteLocalChange();

    // The upload form of a custom image: a square PNG of 256, 192 or 128 pixels, the largest that fits in
    // maxIconBytes; none when the file cannot be loaded or nothing fits.
    static std::optional<QByteArray> iconPNG(const QString& file);
    static constexpr qsizetype maxIconBytes = 110000;

signals:
    void enabledChanged();
    void statusChanged();
    void lastSyncChanged();

private:
    // What started an exchange: a pull, "Sync Now", or the debounced push of a change made here. Only a pull lets a
    // newer document's values win.
    enum class Turn { pull, syncNow, push };

    // The debounced push: the document is merged in first, so nothing only the other machines have is dropped.
    bool push();
    // Merges the document in and puts the merged state up when the document lacks anything of it; true when this
    // machine is in step.
    bool exchange(Turn turn);
    // Joins the document's profiles and removals with this machine's, the values of the profiles both have and the
    // switches taken from the document when remoteWins, in the document's order followed by this machine's other
    // profiles when remoteFirst (else the other way round). True when the document lacks something of the result.
    bool merge(const Doc& document, bool remoteWins, bool remoteFirst);
    Profile fromRemote(const SyncProfile& remote, const std::optional<Profile>& existing);
    // True when the document is up; a failed write says so in the status.
    bool upload();
    // The id this machine signs its documents with.
    QString machineId();
    // The document in the store; none when there is none or it cannot be read.
    std::optional<Doc> readDocument() const;
    void markSynced();
    void setStatus(const QString& status);
    // The image step of apply: takes the remote image when the store holds the one the document names.
    void applyImage(Profile& profile, const std::optional<double>& remoteStamp);
    void uploadImages();
    double localStamp() const;
    void setLocalStamp(double stamp);
    double nowSeconds() const;
    QString imageFile(const QUuid& id) const;

    KeyValueStore& m_kv;
    PreferencesDomain& m_defaults;
    ProfileStore& m_store;
    AppSettings& m_settings;
    Hooks& m_hooks;
    Clock& m_clock;
    QString m_iconsFolder;
    QTimer m_pushTimer;
    bool m_started = false;
    bool m_applying = false;
    bool m_enabled = true;
    // The list could not be read at load: once it can be synced, this machine joins as a new one.
    bool m_listWasUnread = false;
    QString m_status;
    QDateTime m_lastSync;
};

} // namespace quorvel
