#pragma once

#include "platform/error.h"
#include "platform/key_value_store.h"

#include <QStringList>

namespace quorvel::testsupport {

// A store in memory that records every write and removal; the test decides whether there is an account and when
// another machine changed something.
class FakeKeyValueStore final : public KeyValueStore {
public:
    bool signedIn() const override { return account; }
    std::optional<QByteArray> data(const QString& key) const override {
        const QVariant v = values.value(key);
        return v.typeId() == QMetaType::QByteArray ? std::optional<QByteArray>(v.toByteArray()) : std::nullopt;
    }
    void setData(const QString& key, const QByteArray& value) override {
        refuseIfAsked();
        values.insert(key, value);
        writes.append(key);
    }
    double number(const QString& key) const override {
        const QVariant v = values.value(key);
        return v.typeId() == QMetaType::Double ? v.toDouble() : 0;
    }
    void setNumber(const QString& key, double value) override {
        refuseIfAsked();
        values.insert(key, value);
        writes.append(key);
    }
    void remove(const QString& key) override {
        values.remove(key);
        removals.append(key);
    }
    QVariantMap dictionary() const override { return values; }
    void synchronize() override { ++synchronizations; }

    // What another machine does: a change, then the notification.
    void changeFromElsewhere(const QString& key, const QVariant& value) {
        values.insert(key, value);
        emit changedExternally();
    }

    bool account = true;
    // While set, data writes fail as a read-only folder makes them fail, naming this file.
    std::optional<QString> refusedPath;
    // A folder the sync tool left read-only, or a full disk: every write throws, as the store's contract says.
    bool refuseWrites = false;
    QVariantMap values;
    QStringList writes;
    QStringList removals;
    int synchronizations = 0;

private:
    void refuseIfAsked() const {
        if (refusedPath)
            throw FileError(*refusedPath, QStringLiteral("Permission denied"));
        if (refuseWrites)
            throw Error(0, QStringLiteral("Read-only file system"));
    }
};

} // namespace quorvel::testsupport
