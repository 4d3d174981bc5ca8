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
// from another machine gets new, empty folders here. The newer side, by one stamp each, replaces the other whole;
// only a machine's first sync (and a pull after the user turns sync back on) merges, keeping this machine's own
// profiles behind the remote ones, and every pull merges until a push has put the merged list up. Until then nothing
// goes up without the document there being merged in first, whatever the stamps say. Everything runs on the main
// thread.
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
    // Brings this machine and the store in step; preferLocal makes the local state win over a newer document.
    void pull(bool preferLocal);
    // "Sync Now": asks the store to exchange, then pulls with the local state winning. A machine whose own profiles
    // may not be up merges the document first, keeping this machine's values where both sides have a profile.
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
    // The debounced push: merges the document first while this machine's own profiles may not be up.
    bool push();
    // True when the document is up; a failed write says so in the status.
    bool upload();
    // True until a push has put this machine's whole list up: the first sync, sync turned back on, a failed push.
    bool mergePending() const;
    // The document in the store; none when there is none or it cannot be read.
    std::optional<Doc> readDocument() const;
    bool localWinsMerge(const Doc& document, bool preferLocal) const;
    // firstTime merges, keeping this machine's other profiles behind the remote ones; localWins keeps this
    // machine's values of the profiles both sides have and of the switches.
    void apply(const Doc& document, bool firstTime, bool localWins);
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
    QString m_status;
    QDateTime m_lastSync;
};

} // namespace quorvel
