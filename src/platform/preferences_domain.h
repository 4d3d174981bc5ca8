#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace quorvel {

// The preferences of one domain, kept as a binary property list "<domain>.plist" in the user's preferences
// folder. Every read looks at the file afresh, so changes made by another process are seen; every write replaces
// the file atomically, readable by the owner only. A file that is there but is not a readable dictionary reads as
// empty and is set aside (files::setAsideUnreadable) before a write replaces it. Registered defaults answer for
// keys the file does not hold and are never written.
class PreferencesDomain final {
public:
    // The app's own user defaults.
    static constexpr const char* appDomain = "com.quorvel.app";
    static PreferencesDomain& standardUserDefaults();

    // folder defaults to ~/Library/Preferences.
    explicit PreferencesDomain(QString domain, QString folder = {});
    PreferencesDomain(const PreferencesDomain&) = delete;
    PreferencesDomain& operator=(const PreferencesDomain&) = delete;

    QString domain() const { return m_domain; }
    QString path() const { return m_path; }

    void registerDefaults(const QVariantMap& defaults);

    // What the file holds under the key, else the registered default, else an invalid QVariant.
    QVariant value(const QString& key) const;
    // An absent key without a registered default, or a value that is not a number or boolean, reads as false.
    bool boolValue(const QString& key) const;
    // Whether the file itself holds the key.
    bool contains(const QString& key) const;
    // Everything the file holds; empty when it is missing or unreadable.
    QVariantMap storedValues() const;

    // Write operations throw when the file cannot be written.
    void setValue(const QString& key, const QVariant& value);
    void setBool(const QString& key, bool value) { setValue(key, value); }
    void removeValue(const QString& key);

private:
    void store(const QVariantMap& values);

    QString m_domain;
    QString m_path;
    QVariantMap m_defaults;
};

} // namespace quorvel
