/*
 * Answers questions about an app bundle from its path. The three lookups of a key read the
 * property list afresh on each call, check the type of the value and give none for whatever does
 * not fit. Names that become part of a path pass isSafeFileName first. enclosingBundle works on
 * the text of the path alone and never touches the disk.
 */
#include "platform/app_bundle.h"

#include "platform/property_list.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace quorvel::bundle {

bool isSafeFileName(const QString& name) {
    static const QString forbidden = QStringLiteral("/'\"$`\\\r\n");
    // Two dots are refused anywhere in the name, so "a..b" fails just as "../b" does, while "My
    // App" passes.
    return !name.isEmpty() && name != u"." && !name.contains(QStringLiteral("..")) &&
           std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.isNull() || forbidden.contains(c); });
}

std::optional<QVariantMap> infoDictionary(const QString& bundlePath) {
    return plist::readDictionary(bundlePath + QStringLiteral("/Contents/Info.plist"));
}

std::optional<QString> identifier(const QString& bundlePath) {
    const auto info = infoDictionary(bundlePath);
    if (!info)
        return std::nullopt;
    const QVariant value = info->value(QStringLiteral("CFBundleIdentifier"));
    // The type is checked first because toString would also turn a number into text.
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

std::optional<QString> executablePath(const QString& bundlePath) {
    const auto info = infoDictionary(bundlePath);
    if (!info)
        return std::nullopt;
    const QVariant value = info->value(QStringLiteral("CFBundleExecutable"));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    // A name that could leave the bundle's "MacOS" folder would start a program the bundle does not hold.
    const QString name = value.toString();
    // Only the name is checked: the path is returned whether or not such a file exists.
    if (!isSafeFileName(name))
        return std::nullopt;
    return bundlePath + QStringLiteral("/Contents/MacOS/") + name;
}

std::optional<QString> iconFile(const QString& bundlePath) {
    const auto info = infoDictionary(bundlePath);
    if (!info)
        return std::nullopt;
    const QVariant value = info->value(QStringLiteral("CFBundleIconFile"));
    if (value.typeId() != QMetaType::QString || !isSafeFileName(value.toString()))
        return std::nullopt;
    QString name = value.toString();
    // Any dot counts as an extension: "icon" becomes "icon.icns", but "icon.v2" stays as it is.
    if (!name.contains(u'.'))
        name += QStringLiteral(".icns");
    const QString path = bundlePath + QStringLiteral("/Contents/Resources/") + name;
    // Not a pipe or device another program put there: reading one would block.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

std::optional<QString> enclosingBundle(const QString& filePath) {
    if (!filePath.startsWith(u'/'))
        return std::nullopt;
    const QStringList parts = filePath.split(u'/', Qt::SkipEmptyParts);
    const qsizetype count = parts.size();
    // The count is tested first to keep the indexes in range.
    // "/Applications/X.app/Contents/MacOS/X" has five parts, "X.app" is at index 1, and the first
    // two are joined to "/Applications/X.app". A file one folder deeper shifts the parts and gives
    // none.
    if (count < 4 || parts[count - 2] != u"MacOS" || parts[count - 3] != u"Contents" ||
        !parts[count - 4].endsWith(QStringLiteral(".app")) || parts[count - 4] == u".app")
        return std::nullopt;
    return u'/' + parts.mid(0, count - 3).join(u'/');
}

} // namespace quorvel::bundle
