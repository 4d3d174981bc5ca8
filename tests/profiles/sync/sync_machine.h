/*
 * Wires real store, settings and sync objects together under one root folder, with fakes for the
 * login item and the activation policy. Machines given stores over the same folder can then
 * exchange documents within a single process. Nothing here calls sync.start(), so a test can
 * prepare profiles or folders first.
 */
#pragma once

#include "platform/file_ops.h"
#include "platform/preferences_domain.h"
#include "profiles/app_settings.h"
#include "profiles/hooks.h"
#include "profiles/profile_store.h"
#include "profiles/sync/cloud_sync.h"

#include "fake_login_item.h"
#include "recording_activation_policy.h"

#include <QList>

namespace quorvel::testsupport {

// One machine: its own data folder, user defaults, store, settings and sync over the key-value store it is given.
struct SyncMachine final {
    SyncMachine(const QString& root, KeyValueStore& kv, Clock& clock, CloudSyncTimings timings = {})
        : dataFolder(root + QStringLiteral("/Quorvel")),
          defaults(QString::fromLatin1(PreferencesDomain::appDomain), root + QStringLiteral("/Preferences")),
          store(dataFolder + QStringLiteral("/profiles.json"), dataFolder + QStringLiteral("/Profiles"), clock, hooks),
          settings(defaults, loginItem, activationPolicy, hooks),
          sync(kv, defaults, store, settings, hooks, clock, iconsFolder(), timings) {
        // Keeps the list passed at each call of the hook, in order. It is installed once the
        // members exist, and it captures this.
        hooks.syncShellWrappers.install([this](const QList<Profile>& profiles) { wrapperRewrites.append(profiles); });
    }
    // A copy's members would still refer to the original's hooks, defaults and store.
    SyncMachine(const SyncMachine&) = delete;
    SyncMachine& operator=(const SyncMachine&) = delete;

    QString iconsFolder() const { return dataFolder + QStringLiteral("/Icons"); }
    // QUuid writes lower-case digits, so they are raised here: an id starting 0a1b2c3d gives a
    // file name starting 0A1B2C3D.
    QString imageFile(const QUuid& id) const {
        return iconsFolder() + u'/' + id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
    }

    // A profile made here the way the app makes one: folders first, then the list is saved.
    Profile addProfile(const QString& name) {
        Profile profile;
        profile.id = QUuid::createUuid();
        profile.name = name;
        const ProfileStore::Folders folders = store.newFolders(name);
        files::createFolders(folders.desktopDir);
        files::createFolders(folders.codeDir);
        profile.desktopDir = folders.desktopDir;
        profile.codeDir = folders.codeDir;
        profile.createdAt = referenceSecondsNow();
        // Appended last, so names() lists profiles in the order they were added.
        QList<Profile> profiles = store.profiles();
        profiles.append(profile);
        store.setProfiles(profiles);
        store.save();
        return profile;
    }

    QStringList names() const {
        QStringList result;
        for (const Profile& profile : store.profiles())
            result.append(profile.name);
        return result;
    }

    double localStamp() const { return defaults.value(QStringLiteral("cloudLocalStamp")).toDouble(); }
    bool syncedBefore() const { return defaults.boolValue(QStringLiteral("cloudSyncedBefore")); }

    // Members are built in this order: store and sync need dataFolder, and settings needs
    // defaults, loginItem and activationPolicy, so each must stay above its users.
    QString dataFolder;
    Hooks hooks;
    PreferencesDomain defaults;
    ProfileStore store;
    FakeLoginItem loginItem;
    RecordingActivationPolicy activationPolicy;
    AppSettings settings;
    CloudSync sync;
    QList<QList<Profile>> wrapperRewrites;
};

} // namespace quorvel::testsupport
