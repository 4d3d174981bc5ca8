#pragma once

#include "profiles/profile.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// What the menu-bar window and the menu-bar item need of the engine, the keep-awake object and the account
// addresses: small enough for a test to fake, and met by the app's shared objects through thin adapters.
namespace quorvel {

// The running profiles and the actions on them.
class ProfileRunner : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The ids of the profiles that run now.
    virtual QSet<QUuid> runningIds() const = 0;
    // Brings a running profile to the front, else opens it.
    virtual void open(const Profile& profile) = 0;
    virtual void quit(const Profile& profile) = 0;
    virtual void openAll() = 0;
    virtual void quitAll() = 0;

signals:
    void runningChanged();
};

// Keeping the machine awake for a while or until turned off.
class KeepAwakeControl : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool active() const = 0;
    // For that many minutes, or with none until stopped; a new start replaces the running one.
    virtual void start(std::optional<int> minutes) = 0;
    virtual void stop() = 0;

signals:
    void activeChanged();
};

// The signed-in account's address of a Claude Desktop folder, found in the background.
class AccountEmails : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The address known for the folder; may start a search whose result comes with emailsChanged.
    virtual std::optional<QString> email(const QString& desktopDir) = 0;

signals:
    void emailsChanged();
};

} // namespace quorvel
