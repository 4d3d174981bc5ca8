/*
 * Keeps a domain's settings in a property list on disk, with registered defaults in memory behind
 * it. Nothing read from the file is cached: value() and contains() load it again through
 * storedValues(), while setValue() and removeValue() load the whole dictionary, change one key and
 * hand everything to store().
 */
#include "platform/preferences_domain.h"

#include "platform/file_ops.h"
#include "platform/property_list.h"

#include <QDateTime>

namespace quorvel {

PreferencesDomain& PreferencesDomain::standardUserDefaults() {
    static PreferencesDomain defaults(QString::fromLatin1(appDomain));
    return defaults;
}

PreferencesDomain::PreferencesDomain(QString domain, QString folder) : m_domain(std::move(domain)) {
    if (folder.isEmpty())
        folder = files::homePath() + QStringLiteral("/Library/Preferences");
    m_path = folder + u'/' + m_domain + QStringLiteral(".plist");
}

void PreferencesDomain::registerDefaults(const QVariantMap& defaults) {
    // A later registration replaces the default of a key it names and keeps the others.
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        m_defaults.insert(it.key(), it.value());
}

QVariant PreferencesDomain::value(const QString& key) const {
    // The local map must outlive the iterator into it.
    const QVariantMap stored = storedValues();
    const auto it = stored.constFind(key);
    return it != stored.cend() ? *it : m_defaults.value(key);
}

bool PreferencesDomain::boolValue(const QString& key) const {
    const QVariant v = value(key);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return v.toDouble() != 0;
    case QMetaType::QString:
        // Text counts as true for "yes" or "true" in any case, or for a non-zero integer such as
        // "1"; "no" gives 0 from toInt() and so false.
        return v.toString().compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0 ||
               v.toString().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || v.toString().toInt() != 0;
    default:
        return false;
    }
}

bool PreferencesDomain::contains(const QString& key) const {
    return storedValues().contains(key);
}

QVariantMap PreferencesDomain::storedValues() const {
    return plist::readDictionary(m_path).value_or(QVariantMap{});
}

void PreferencesDomain::setValue(const QString& key, const QVariant& value) {
    QVariantMap values = storedValues();
    values.insert(key, value);
    store(values);
}

void PreferencesDomain::removeValue(const QString& key) {
    QVariantMap values = storedValues();
    // Removing a key the file does not hold writes nothing, so an unreadable file, which reads as
    // empty, is left where it is.
    if (values.remove(key) > 0)
        store(values);
}

void PreferencesDomain::store(const QVariantMap& values) {
    // The folder must be there before the atomic write.
    files::createFolders(m_path.left(m_path.lastIndexOf(u'/')));
    // The values were read as none from a file that is there but unreadable; it may still hold every setting.
    if (files::exists(m_path, files::Links::DoNotFollow) && !plist::readDictionary(m_path))
        files::setAsideUnreadable(m_path, QDateTime::currentDateTime());
    files::writeAtomically(m_path, plist::serialize(values, plist::Format::Binary), files::Access::OwnerOnly);
}

} // namespace quorvel
