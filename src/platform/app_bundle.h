#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// An app bundle is a folder "X.app" holding "Contents/Info.plist" and its executable in "Contents/MacOS".
namespace quorvel::bundle {

// The bundle's information property list, XML or binary; none when it is missing or not a dictionary.
std::optional<QVariantMap> infoDictionary(const QString& bundlePath);

// "CFBundleIdentifier" when it is a non-empty text.
std::optional<QString> identifier(const QString& bundlePath);

// The path of the executable that "CFBundleExecutable" names inside "Contents/MacOS". None when the key is
// missing or names something outside that folder.
std::optional<QString> executablePath(const QString& bundlePath);

// The bundle whose "Contents/MacOS" folder directly holds the file at an absolute path (the innermost one when
// bundles are nested); none for any other file.
std::optional<QString> enclosingBundle(const QString& filePath);

} // namespace quorvel::bundle
