#include "runtime/app_copy/runtime_manager.h"

#include "platform/app_bundle.h"
#include "platform/data_copy.h"
#include "platform/file_ops.h"
#include "platform/folder_clone.h"
#include "platform/property_list.h"
#include "platform/tools.h"
#include "profiles/app_paths.h"
#include "profiles/profile.h"
#include "runtime/app_copy/profile_icon.h"
#include "runtime/shell/shell_script.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace quorvel::RuntimeManager {
namespace {

const QString infoPlistKey = QStringLiteral("Contents/Info.plist");
const QString launchScriptName = QStringLiteral("QuorvelLaunch");

QString infoPlistPath(const QString& bundle) {
    return bundle + u'/' + infoPlistKey;
}

QVariantMap readCopyInfo(const QString& copy) {
    const std::optional<QVariantMap> info = plist::readDictionary(infoPlistPath(copy));
    if (!info)
        throw makeError(QStringLiteral("Unreadable Info.plist"));
    return *info;
}

// A bundle's executable and icon names go into a shell script and into file paths: a name that could leave its
// folder or end the script's quoting is refused.
QString checkedFileName(const QString& name) {
    if (!bundle::isSafeFileName(name))
        throw makeError(QStringLiteral("Unsafe file name in Info.plist"));
    return name;
}

QString claudeExecutableName(const QVariantMap& info) {
    const QVariant value = info.value(QStringLiteral("CFBundleExecutable"));
    return value.typeId() == QMetaType::QString ? checkedFileName(value.toString()) : QStringLiteral("Claude");
}

QString iconFileName(const QVariantMap& info) {
    const QVariant value = info.value(QStringLiteral("CFBundleIconFile"));
    QString name = value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("electron.icns");
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".icns");
    return checkedFileName(name);
}

// The clone keeps the installed app's symbolic links, and a write through a linked folder would change what it points
// at, which may be the installed app itself. Every linked folder on the way from the copy's root down to
// relativeFolder becomes a real copy of its content; a link to anything else is dropped.
void ownFolders(const QString& copy, const QString& relativeFolder) {
    QString path = copy;
    for (const QString& component : relativeFolder.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + component;
        const QFileInfo info(path);
        if (!info.isSymLink())
            continue;
        const QString target = info.canonicalFilePath();
        files::removeItem(path);
        if (!target.isEmpty() && files::isFolder(target))
            files::copyDataItem(target, path, files::Links::Follow, files::CopyModes::ownerWritable);
    }
}

// A file of the copy, written in place of a link rather than through it.
void writeCopyFile(const QString& copy, const QString& relativePath, const QByteArray& data) {
    ownFolders(copy, relativePath.left(relativePath.lastIndexOf(u'/')));
    const QString path = copy + u'/' + relativePath;
    if (QFileInfo(path).isSymLink())
        files::removeItem(path);
    files::writeAtomically(path, data);
}

// Drops a custom icon a file manager may have given the bundle folder, so the bundle's own icon shows.
void clearCustomIcon(const QString& bundle) {
    files::tryRemoveItem(bundle + QStringLiteral("/Icon\r"));
}

QString stampText(double stamp) {
    // The shortest fixed form of a double runs to about 330 characters at both ends of its range, so this buffer
    // holds every one and to_chars cannot fail.
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, stamp, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QString appName(const Profile& profile) {
    return QStringLiteral("Claude ") + profile.name;
}

QString copyBundleIdentifier(const Profile& profile) {
    return QString::fromLatin1(copyBundleIdentifierPrefix) + paths::shortId(profile.id);
}

QString copyFolder(const Profile& profile) {
    return paths::runtimesURL() + u'/' + paths::shortId(profile.id);
}

QString copyAppPath(const Profile& profile) {
    return copyFolder(profile) + QStringLiteral("/Claude.app");
}

void build(const Profile& profile, const QString& installedApp) {
    const QString folder = copyFolder(profile);
    files::tryRemoveDataCopy(folder);
    // The copy's folder holds its "profile.sh", which carries the profile's variables.
    files::createPrivateFolder(paths::runtimesURL());
    files::createPrivateFolder(folder);
    const QString copy = copyAppPath(profile);
    // The installed app may itself be a link (to wherever the app really lies): clone what it points at, never the
    // link, or every later write would land in the installed app.
    const QString source = QFileInfo(installedApp).canonicalFilePath();
    if (source.isEmpty())
        throw FileError(installedApp, QString::fromLocal8Bit(std::strerror(ENOENT)));
    try {
        files::cloneItem(source, copy);
    } catch (const Error&) {
        files::copyDataItem(source, copy, files::Links::Follow, files::CopyModes::ownerWritable);
    }
    configureCopy(profile, copy, installedApp);
    writeMeta(profile);
}

void configureCopy(const Profile& profile, const QString& copy, const QString& installedApp) {
    QVariantMap info = readCopyInfo(copy);
    const QString executable = claudeExecutableName(info);
    info.insert(QStringLiteral("CFBundleIdentifier"), copyBundleIdentifier(profile));
    info.insert(QStringLiteral("CFBundleExecutable"), launchScriptName);
    writeInfoPlist(info, copy);

    writeCopyFile(copy, QStringLiteral("Contents/MacOS/") + launchScriptName,
                  launchScript(profile, executable).toUtf8());
    files::setMode(copy + QStringLiteral("/Contents/MacOS/") + launchScriptName, 0755);

    writeProfileConfig(profile);
    applyNameAndIcon(profile, copy, installedApp);
    sign(copy);
}

void writeProfileConfig(const Profile& profile) {
    const QString folder = copyFolder(profile);
    if (!files::isFolder(folder))
        return;
    try {
        files::writeAtomically(folder + QStringLiteral("/profile.sh"), profileConfig(profile).toUtf8(),
                               files::Access::OwnerOnly);
    } catch (const Error&) {
    }
}

void applyNameAndIcon(const Profile& profile, const QString& copy, const std::optional<QString>& installedApp) {
    clearCustomIcon(copy);
    QVariantMap info = readCopyInfo(copy);
    info.insert(QStringLiteral("CFBundleDisplayName"), appName(profile));
    const QString iconName = iconFileName(info);
    ownFolders(copy, QStringLiteral("Contents/Resources"));
    const QString bundleIcon = copy + QStringLiteral("/Contents/Resources/") + iconName;

    std::optional<QVariantMap> installedInfo;
    if (installedApp)
        installedInfo = plist::readDictionary(infoPlistPath(*installedApp));

    if (profile.dockIcon == DockIconStyle::badge) {
        info.remove(QStringLiteral("CFBundleIconName"));
        const QString badge = copyFolder(profile) + QStringLiteral("/badge.icns");
        writeICNS(profileIconImage(profile), badge);
        files::tryRemoveItem(bundleIcon);
        files::copyItem(badge, bundleIcon);
        files::tryRemoveItem(badge);
    } else if (installedInfo) {
        const QVariant iconNameValue = installedInfo->value(QStringLiteral("CFBundleIconName"));
        if (iconNameValue.isValid())
            info.insert(QStringLiteral("CFBundleIconName"), iconNameValue);
        const QString claudeIcon = *installedApp + QStringLiteral("/Contents/Resources/") + iconName;
        if (files::exists(claudeIcon)) {
            files::tryRemoveItem(bundleIcon);
            files::copyItem(claudeIcon, bundleIcon);
        }
    }
    writeInfoPlist(info, copy);
}

void sign(const QString& copy) {
    // The seal is written into the bundle's "Contents/_CodeSignature".
    ownFolders(copy, QStringLiteral("Contents/_CodeSignature"));
    runTool(tools::path(tools::Tool::xattr), {QStringLiteral("-cr"), copy});
    const int status =
        runTool(tools::path(tools::Tool::codesign), {QStringLiteral("--force"), QStringLiteral("--deep"),
                                                     QStringLiteral("--sign"), QStringLiteral("-"), copy});
    if (status != 0)
        throw makeError(QStringLiteral("Could not sign the profile copy."));
}

int runTool(const QString& tool, const QStringList& arguments) {
    return tools::run(tool, arguments);
}

void writeInfoPlist(const QVariantMap& dictionary, const QString& copy) {
    writeCopyFile(copy, infoPlistKey, plist::serialize(dictionary, plist::Format::Xml));
}

void writeMeta(const Profile& profile) {
    const QJsonObject meta{
        {QStringLiteral("shape"), currentShape},
        {QStringLiteral("name"), appName(profile)},
        {QStringLiteral("iconKey"), iconKey(profile)},
        {QStringLiteral("orig"), profile.dockIcon == DockIconStyle::claude},
    };
    try {
        files::writeInPlace(copyFolder(profile) + QStringLiteral("/meta.json"),
                            QJsonDocument(meta).toJson(QJsonDocument::Compact));
    } catch (const Error&) {
    }
}

std::optional<Meta> readMeta(const Profile& profile) {
    const std::optional<QByteArray> data =
        files::readAll(copyFolder(profile) + QStringLiteral("/meta.json"), files::readLimit::record);
    if (!data)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Meta meta;
    const QJsonValue shape = object.value(QStringLiteral("shape"));
    if (shape.isDouble() && shape.toDouble() == double(shape.toInteger()))
        meta.shape = int(shape.toInteger());
    if (const QJsonValue name = object.value(QStringLiteral("name")); name.isString())
        meta.name = name.toString();
    if (const QJsonValue key = object.value(QStringLiteral("iconKey")); key.isString())
        meta.iconKey = key.toString();
    if (const QJsonValue orig = object.value(QStringLiteral("orig")); orig.isBool())
        meta.orig = orig.toBool();
    return meta;
}

QString iconKey(const Profile& profile) {
    return QStringList{
        styleName(profile.dockIcon),
        colorName(profile.color),
        profile.symbol,
        profileInitial(profile.name),
        stampText(profile.customIconStamp.value_or(0.0)),
        QStringLiteral("3"),
    }
        .join(u'|');
}

Error makeError(const QString& message) {
    return Error(7, message);
}

QString launchScript(const Profile& profile, const QString& claudeExecutable) {
    const QString link = QStringLiteral("quorvel://open?profile=") + paths::shortId(profile.id);
    return QStringList{
               QStringLiteral("#!/bin/bash"),
               QStringLiteral("# Quorvel profile launcher: always runs THIS profile, however the app was started "
                              "(Dock, Spotlight, Finder)."),
               QStringLiteral("DIR=\"$(cd \"$(dirname \"$0\")\" && pwd)\""),
               QStringLiteral("CFG=") + shellQuote(copyFolder(profile) + QStringLiteral("/profile.sh")),
               QStringLiteral("if [ -r \"$CFG\" ]; then . \"$CFG\"; else ") +
                   shellQuote(tools::path(tools::Tool::xdgOpen)) + u' ' + shellQuote(link) +
                   QStringLiteral(" >/dev/null 2>&1; exit 1; fi"),
               QStringLiteral("exec \"$DIR/") + claudeExecutable + QStringLiteral("\" \"${QUORVEL_ARGS[@]}\" \"$@\""),
           }
               .join(u'\n') +
           u'\n';
}

QString profileConfig(const Profile& profile) {
    QString name = profile.name;
    name.replace(u'\r', u' ').replace(u'\n', u' ');
    return QStringList{
               QStringLiteral("# Generated by Quorvel for ") + name + QStringLiteral(". Changes are overwritten."),
               exportLines(profile),
               QStringLiteral("QUORVEL_ARGS=(") + shellQuote(QStringLiteral("--user-data-dir=") + profile.desktopDir) +
                   u')',
           }
               .join(u'\n') +
           u'\n';
}

} // namespace quorvel::RuntimeManager
