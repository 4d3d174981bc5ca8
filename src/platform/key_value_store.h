#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>

namespace quorvel {

// A small store of values by key that the user's account keeps the same on all of their machines. Values are data or
// numbers. A write that fails throws Error, so nobody takes the value for stored; without an account writes do
// nothing.
class KeyValueStore : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~KeyValueStore() override = default;
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // The store of the user's account: the folder cloudStoreFolder().
    static KeyValueStore& defaultStore();

    // Whether the user is signed in to the account that carries the store.
    virtual bool signedIn() const = 0;

    // The data under the key; none when the key is absent or holds a number.
    virtual std::optional<QByteArray> data(const QString& key) const = 0;
    virtual void setData(const QString& key, const QByteArray& value) = 0;
    // The number under the key; 0 when the key is absent or holds data.
    virtual double number(const QString& key) const = 0;
    virtual void setNumber(const QString& key, double value) = 0;
    virtual void remove(const QString& key) = 0;
    // Every key with its value: QByteArray for data, double for numbers.
    virtual QVariantMap dictionary() const = 0;
    // Asks the store to exchange with the other machines soon.
    virtual void synchronize() = 0;

signals:
    // Another machine changed the store. Never emitted for this object's own writes.
    void changedExternally();
};

// "~/Library/Mobile Documents/Quorvel": kept in step between machines by the user's file-sync tool. Its presence
// means signed in; the app never creates it.
QString cloudStoreFolder();

// A store kept in folder, one file per key. Changes made in the folder by others are reported once they have
// settled for settleTime.
std::unique_ptr<KeyValueStore>
makeFolderKeyValueStore(const QString& folder, std::chrono::milliseconds settleTime = std::chrono::milliseconds(500));

} // namespace quorvel
