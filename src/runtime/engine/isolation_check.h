#pragma once

#include "runtime/engine/engine.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace quorvel {

class AppSettings;
class ProfileStore;
struct Profile;

// Whether a profile really stands apart from the others: its folders, its plugins and, while it runs, its live
// process. The check changes nothing and never fails: what cannot be read becomes a failing or neutral line.
namespace IsolationCheck {

// One result line.
struct Item {
    QUuid id = QUuid::createUuid();
    bool ok = false;
    QString title;
    QString detail;
};

// Five lines when the profile does not run, six while it runs, seven while it runs and per-profile icons are on.
QList<Item> run(const Profile& profile, const ProfileStore& store, const RunningMap& running, bool useProfileIcons);

// The same over the app's shared store, engine and settings.
QList<Item> run(const Profile& profile);

} // namespace IsolationCheck
} // namespace quorvel
