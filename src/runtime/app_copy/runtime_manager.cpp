#include "runtime/app_copy/runtime_manager.h"

#include "platform/app_bundle.h"
#include "platform/data_copy.h"
#include "platform/file_ops.h"
#include "platform/folder_clone.h"
#include "platform/property_list.h"
#include "platform/tools.h"
#include "platform/tree_stamp.h"
#include "profiles/app_paths.h"
#include "profiles/profile.h"
#include "runtime/app_copy/profile_icon.h"
#include "runtime/claude/claude_locator.h"
#include "runtime/shell/shell_script.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <thread>

namespace quorvel::RuntimeManager {
namespace {

const QString infoPlistKey = QStringLiteral("Contents/Info.plist");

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

// A build makes the new copy under this name in the copy folder and, once it is swapped in, removes the old one
// under it. It is no app bundle (not "*.app") and does not begin with the copy's own name, so nothing takes it for
// the copy, a process running from it for a profile's app, or a path test against the copy for a match.
const QString stagingPrefix = QStringLiteral(".building-");

QString stagingPath(const QString& folder) {
    for (;;) {
        const QString path =
            folder + u'/' + stagingPrefix + QString::number(QRandomGenerator::global()->generate64(), 36);
        if (!files::exists(path, files::Links::DoNotFollow))
            return path;
    }
}

QStringList stagingNamesIn(const QString& folder) {
    return QDir(folder).entryList({stagingPrefix + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

// Only the holder of the copy's lock may call this: a staging folder of a build that runs is not a leftover.
void removeLeftoversIn(const QString& folder) {
    for (const QString& name : stagingNamesIn(folder))
        files::tryRemoveDataCopy(folder + u'/' + name);
}

std::function<void(BuildStep)>& buildStepHook() {
    static std::function<void(BuildStep)> hook;
    return hook;
}

void reachedStep(BuildStep step) {
    if (const std::function<void(BuildStep)>& hook = buildStepHook())
        hook(step);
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

// Sleeps on the building thread until nothing of the app has changed for the time given.
void waitUntilStill(const QString& app, std::chrono::milliseconds stillFor) {
    const auto giveUpAt = std::chrono::steady_clock::now() + 3 * stillFor;
    for (;;) {
        const std::optional<std::chrono::system_clock::time_point> changed = files::lastChange(app);
        if (!changed)
            return;
        const auto still = std::chrono::system_clock::now() - *changed;
        if (still >= stillFor)
            return;
        if (std::chrono::steady_clock::now() >= giveUpAt)
            throw makeError(QStringLiteral("Claude is being updated. Try again when the update has finished."));
        reachedStep(BuildStep::waitingForStillness);
        // A clock set back since the change makes it look newer than it is: never more than the whole time.
        std::this_thread::sleep_for(std::min<std::chrono::system_clock::duration>(stillFor - still, stillFor));
    }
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

CopyLock::CopyLock(const Profile& profile, bool createFolder) {
    const QString folder = copyFolder(profile);
    // A folder removed while this waited is made again for a build, and the wait begins anew on the new one.
    for (;;) {
        if (createFolder) {
            // The copy's folder holds its "profile.sh", which carries the profile's variables.
            files::createPrivateFolder(paths::runtimesURL());
            files::createPrivateFolder(folder);
        } else if (!files::isFolder(folder)) {
            return;
        }
        m_lock = FolderLock::acquire(folder);
        if (m_lock)
            return;
    }
}

void build(const Profile& profile, const QString& installedApp) {
    const CopyLock lock(profile, true);
    build(profile, installedApp, lock);
}

void build(const Profile& profile, const QString& installedApp, const CopyLock&, std::chrono::milliseconds stillFor) {
    const QString folder = copyFolder(profile);
    files::createPrivateFolder(folder);
    removeLeftoversIn(folder);
    // The installed app may itself be a link (to wherever the app really lies): clone what it points at, never the
    // link, or every later write would land in the installed app.
    const QString source = QFileInfo(installedApp).canonicalFilePath();
    if (stillFor.count() > 0 && !source.isEmpty())
        waitUntilStill(source, stillFor);
    // Taken before the first file is read: whatever changes in the installed app from here on moves its stamp away
    // from this one, so a copy that caught part of a change is never recorded as the installed app's.
    const QString stamp = source.isEmpty() ? QString() : appStamp(source);
    if (stamp.isEmpty())
        throw FileError(installedApp, QString::fromLocal8Bit(std::strerror(ENOENT)));
    const QString staging = stagingPath(folder);
    try {
        try {
            files::cloneItem(source, staging);
        } catch (const Error&) {
            files::copyDataItem(source, staging, files::Links::Follow, files::CopyModes::ownerWritable);
        }
        reachedStep(BuildStep::cloned);
        configureCopy(profile, staging, installedApp);
        reachedStep(BuildStep::configured);
        // An update of the installed app that wrote it file by file while it was copied leaves a copy of two apps.
        if (appStamp(source) != stamp)
            throw makeError(QStringLiteral("Claude changed while it was being copied. Try again in a few seconds."));
        const QString copy = copyAppPath(profile);
        if (files::exists(copy, files::Links::DoNotFollow))
            files::exchangeItems(staging, copy);
        else
            files::moveItem(staging, copy);
    } catch (...) {
        files::tryRemoveDataCopy(staging);
        throw;
    }
    reachedStep(BuildStep::swapped);
    writeMeta(profile, stamp);
    reachedStep(BuildStep::recorded);
    // The staging name now holds the old copy.
    files::tryRemoveDataCopy(staging);
}

void removeBuildLeftovers() {
    const QString runtimes = paths::runtimesURL();
    for (const QString& name : QDir(runtimes).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString folder = runtimes + u'/' + name;
        if (stagingNamesIn(folder).isEmpty())
            continue;
        try {
            const std::optional<FolderLock> lock = FolderLock::acquire(folder);
            if (lock)
                removeLeftoversIn(folder);
        } catch (const Error&) {
        }
    }
}

namespace detail {
void setBuildStepHook(std::function<void(BuildStep)> hook) {
    buildStepHook() = std::move(hook);
}
} // namespace detail

void configureCopy(const Profile& profile, const QString& copy, const QString& installedApp) {
    QVariantMap info = readCopyInfo(copy);
    const QString executable = claudeExecutableName(info);
    info.insert(QStringLiteral("CFBundleIdentifier"), copyBundleIdentifier(profile));
    info.insert(QStringLiteral("CFBundleExecutable"), QString::fromLatin1(launchScriptName));
    writeInfoPlist(info, copy);

    writeCopyFile(copy, QStringLiteral("Contents/MacOS/") + QLatin1String(launchScriptName),
                  launchScript(profile, executable).toUtf8());
    files::setMode(copy + QStringLiteral("/Contents/MacOS/") + QLatin1String(launchScriptName), 0755);

    writeProfileConfig(profile);
    applyNameAndIcon(profile, copy, installedApp);
    sign(copy);
}

void writeProfileConfig(const Profile& profile) {
    const QString folder = copyFolder(profile);
    if (!files::isFolder(folder))
        return;
    try {
        files::writeAtomicallyWhenChanged(folder + QStringLiteral("/profile.sh"), profileConfig(profile).toUtf8(),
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

void writeMeta(const Profile& profile, const std::optional<QString>& source) {
    QJsonObject meta{
        {QStringLiteral("shape"), currentShape},
        {QStringLiteral("name"), appName(profile)},
        {QStringLiteral("iconKey"), iconKey(profile)},
        {QStringLiteral("orig"), profile.dockIcon == DockIconStyle::claude},
    };
    if (source)
        meta.insert(QStringLiteral("source"), *source);
    try {
        // Whole or not at all: a record cut off in the middle would read as none.
        files::writeAtomically(copyFolder(profile) + QStringLiteral("/meta.json"),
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
    if (const QJsonValue source = object.value(QStringLiteral("source")); source.isString())
        meta.source = source.toString();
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
