#pragma once

#include "profiles/profile.h"

#include <QObject>
#include <QSet>
#include <QUuid>

namespace quorvel {

// What the profile page needs of the engine: which profiles run, are being opened or run an outdated copy, and the
// actions on one profile. Small enough for a test to fake; the app's engine meets it through an adapter.
class PageEngine : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QSet<QUuid> runningIds() const = 0;
    virtual QSet<QUuid> pendingIds() const = 0;
    virtual QSet<QUuid> outdatedIds() const = 0;

    virtual void open(const Profile& profile) = 0;
    virtual void quit(const Profile& profile) = 0;
    virtual void restart(const Profile& profile) = 0;
    virtual void forceQuit(const Profile& profile) = 0;
    // Shows a running profile's windows and raises them; nothing when it does not run.
    virtual void bringToFront(const Profile& profile) = 0;

signals:
    // Any of the three sets changed.
    void stateChanged();
};

} // namespace quorvel
