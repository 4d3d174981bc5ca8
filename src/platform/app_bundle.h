#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// An app bundle is a folder "X.app" holding "Contents/Info.plist" and its executable in "Contents/MacOS".
namespace quorvel::bundle {

// Whether a name a bundle's property list gives (its executable, its icon file) may stand for one file inside one
// of its folders: not empty, no "..", and none of "/", quotes, "$", "`", backslash, line breaks or NUL, so that it can
// neither leave its folder nor end the quoting of a generated script that names it.
bool isSafeFileName(const QString& name);

// The bundle's information property list, XML or binary; none when it is missing or not a dictionary.
std::optional<QVariantMap> infoDictionary(const QString& bundlePath);

// "CFBundleIdentifier" when it is a non-empty text.
std::optional<QString> identifier(const QString& bundlePath);

// The path of the executable that "CFBundleExecutable" names inside "Contents/MacOS". None when the key is
// missing or names something outside that folder.
std::optional<QString> executablePath(const QString& bundlePath);

// The regular file that "CFBundleIconFile" names inside "Contents/Resources" (".icns" added to a name without an
// extension, as the system does); none when the key is missing, unsafe, or names no regular file.
std::optional<QString> iconFile(const QString& bundlePath);

// The bundle whose "Contents/MacOS" folder directly holds the file at an absolute path (the innermost one when
// bundles are nested); none for any other file.
std::optional<QString> enclosingBundle(const QString& filePath);

} // namespace quorvel::bundle
