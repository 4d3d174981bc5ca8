#include "runtime/app_copy/launcher_app.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/main_bundle.h"
#include "platform/menu_entries.h"
#include "platform/property_list.h"
#include "platform/text.h"
#include "platform/tools.h"
#include "profiles/app_paths.h"
#include "profiles/failure_text.h"
#include "profiles/profile.h"
#include "runtime/claude/claude_locator.h"
#include "runtime/app_copy/profile_icon.h"
#include "runtime/app_copy/runtime_manager.h"
#include "runtime/shell/shell_script.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QUuid>

namespace quorvel {
namespace {

const QString profileKey = QStringLiteral("QuorvelProfile");
constexpr qsizetype maxFileNameBytes = 255;
const QString stagingSuffix = QStringLiteral(".building");

std::function<void(LauncherStep, const QString&)>& stepHook() {
    static std::function<void(LauncherStep, const QString&)> hook;
    return hook;
}

void reachStep(LauncherStep step, const QString& bundle) {
    if (stepHook())
        stepHook()(step, bundle);
}

QVariantMap launcherInfo(const Profile& profile) {
    const QString shortId = paths::shortId(profile.id);
    const QString displayName = RuntimeManager::appName(profile);
    return {
        {QStringLiteral("CFBundleIdentifier"), launcherBundleIdentifier(profile)},
        {QStringLiteral("CFBundleName"), displayName},
        {QStringLiteral("CFBundleDisplayName"), displayName},
        {QStringLiteral("CFBundleExecutable"), QStringLiteral("launch")},
        {QStringLiteral("CFBundleIconFile"), QStringLiteral("icon")},
        {QStringLiteral("CFBundlePackageType"), QStringLiteral("APPL")},
        {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
        {QStringLiteral("LSUIElement"), true},
        {profileKey, shortId},
    };
}

// An icon file holds the same picture at several sizes, in no set order; the icon is made from the largest. The file
// is Claude's, so it is read only when it is a regular file.
QImage largestImage(const QString& file) {
    const std::optional<QByteArray> content = files::readAll(file, files::readLimit::image);
    if (!content)
        return QImage();
    QBuffer buffer;
    buffer.setData(*content);
    QImageReader reader(&buffer);
    QImage largest = reader.read();
    while (reader.jumpToNextImage()) {
        const QImage image = reader.read();
        if (image.width() * qint64(image.height()) > largest.width() * qint64(largest.height()))
            largest = image;
    }
    return largest;
}

// "Claude <safe name>.app", with " <short id>" before ".app" when asked; the name is cut short at a character
// boundary so that the whole stays within a file name's 255 bytes (the label inside keeps the whole name).
QString launcherFileName(const Profile& profile, bool withShortId) {
    QString safeName = profile.name;
    safeName.replace(u'/', u'-').replace(u':', u'-');
    const QString prefix = QStringLiteral("Claude ");
    const QString suffix = (withShortId ? u' ' + paths::shortId(profile.id) : QString()) + QStringLiteral(".app");
    const qsizetype room = maxFileNameBytes - prefix.toUtf8().size() - suffix.toUtf8().size();
    return prefix + text::utf8Prefix(safeName, room) + suffix;
}

// A launcher of another profile sits at the path.
bool launcherOfOtherProfile(const QString& bundle, const QString& shortId) {
    const std::optional<QVariantMap> info = plist::readDictionary(bundle + QStringLiteral("/Contents/Info.plist"));
    const QVariant key = info ? info->value(profileKey) : QVariant();
    return key.typeId() == QMetaType::QString && key.toString() != shortId;
}

QImage launcherIcon(const Profile& profile) {
    if (profile.dockIcon == DockIconStyle::claude) {
        if (const std::optional<QString> claude = claudeAppURL()) {
            if (const std::optional<QString> iconFile = appIconFile(*claude)) {
                const QImage image = largestImage(*iconFile);
                if (!image.isNull())
                    return image;
            }
        }
    }
    return profileIconImage(profile);
}

} // namespace

QString launcherPath(const Profile& profile) {
    const QString folder = paths::launchersURL() + u'/';
    const QString plain = folder + launcherFileName(profile, false);
    const QString withId = folder + launcherFileName(profile, true);
    const QStringList existing = findLaunchers(profile);
    for (const QString& launcher : {plain, withId}) {
        if (existing.contains(launcher))
            return launcher;
    }
    // Another profile of the same name keeps its launcher; this one is told apart by its short id.
    return launcherOfOtherProfile(plain, paths::shortId(profile.id)) ? withId : plain;
}

std::optional<QString> findLauncher(const Profile& profile) {
    const QStringList launchers = findLaunchers(profile);
    return launchers.isEmpty() ? std::nullopt : std::optional(launchers.first());
}

QStringList findLaunchers(const Profile& profile) {
    const QString folder = paths::launchersURL();
    const QString shortId = paths::shortId(profile.id);
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QStringList launchers;
    for (const QString& name : names) {
        if (!name.endsWith(QStringLiteral(".app")))
            continue;
        const QString bundle = folder + u'/' + name;
        const std::optional<QVariantMap> info = plist::readDictionary(bundle + QStringLiteral("/Contents/Info.plist"));
        const QVariant key = info ? info->value(profileKey) : QVariant();
        if (key.typeId() == QMetaType::QString && key.toString() == shortId)
            launchers.append(bundle);
    }
    return launchers;
}

bool hasLauncher(const Profile& profile) {
    return findLauncher(profile).has_value();
}

QString launcherBundleIdentifier(const Profile& profile) {
    return QStringLiteral("com.quorvel.app.launcher.") + paths::shortId(profile.id);
}

WrittenLauncher createLauncher(const Profile& profile) {
    const QStringList former = findLaunchers(profile);
    const QString bundle = launcherPath(profile);
    const QImage icon = launcherIcon(profile);

    // The new launcher is whole, sealed included, before it takes the place of any old one, so a failure leaves the
    // old one working (and its Dock tile pointing at something). Each write stages in a folder of its own, whose name
    // does not end in ".app", so no look-up takes it for a launcher; one a write cut off left behind is removed at
    // the next start.
    const QString staging = paths::launchersURL() + QStringLiteral("/.") + paths::shortId(profile.id) + u'-' +
                            QUuid::createUuid().toString(QUuid::WithoutBraces) + stagingSuffix;
    try {
        files::createFolders(staging + QStringLiteral("/Contents/MacOS"));
        files::createFolders(staging + QStringLiteral("/Contents/Resources"));
        plist::writeFile(staging + QStringLiteral("/Contents/Info.plist"), launcherInfo(profile), plist::Format::Xml);
        const QString script = staging + QStringLiteral("/Contents/MacOS/launch");
        files::writeAtomically(script, launcherScript(profile, mainBundlePath()).toUtf8());
        files::setMode(script, 0755);
        writeICNS(icon, staging + QStringLiteral("/Contents/Resources/icon.icns"));
        tools::run(tools::path(tools::Tool::codesign),
                   {QStringLiteral("--force"), QStringLiteral("--sign"), QStringLiteral("-"), staging});
        reachStep(LauncherStep::stagingBuilt, bundle);
        if (files::exists(bundle, files::Links::DoNotFollow))
            files::exchangeItems(staging, bundle);
        else
            files::moveItem(staging, bundle);
    } catch (const Error& error) {
        files::tryRemoveItem(staging);
        // Named by the launcher the user will see, not by its staging name nor a file inside it.
        throw Error(error.code(), failureText(error, bundle));
    }
    reachStep(LauncherStep::swappedIn, bundle);
    // What the swap put in the staging folder, and every launcher of the profile but the new one.
    files::tryRemoveItem(staging);
    for (const QString& launcher : former) {
        if (launcher != bundle)
            files::tryRemoveItem(launcher);
    }
    reachStep(LauncherStep::formerRemoved, bundle);

    // The application menu lists the launcher under its label, with its icon, by the profile's identity, so a
    // rename rewrites the one entry.
    WrittenLauncher written{.bundle = bundle, .menuEntryError = std::nullopt};
    const QString entryId = launcherEntryId(profile);
    try {
        menu::installIcon(entryId, icon);
        menu::writeEntry({
            .id = entryId,
            .name = RuntimeManager::appName(profile),
            .program = bundle + QStringLiteral("/Contents/MacOS/launch"),
            .icon = entryId,
            .iconSource = {},
            .categories = {QStringLiteral("Utility")},
            .mimeTypes = {},
            .shown = true,
            .bundle = bundle,
        });
    } catch (const Error& error) {
        written.menuEntryError = failureText(error);
    }
    reachStep(LauncherStep::menuEntryWritten, bundle);
    return written;
}

bool isLauncherStagingName(const QString& name) {
    return name.startsWith(u'.') && name.endsWith(stagingSuffix);
}

void setLauncherStepHook(std::function<void(LauncherStep, const QString& bundle)> hook) {
    stepHook() = std::move(hook);
}

void removeLauncher(const Profile& profile) {
    for (const QString& launcher : findLaunchers(profile))
        files::tryRemoveItem(launcher);
    menu::removeEntry(launcherEntryId(profile));
}

QString launcherEntryId(const Profile& profile) {
    return QStringLiteral("quorvel-launcher-") + paths::shortId(profile.id);
}

QString launcherScript(const Profile& profile, const QString& appPath) {
    // The open helper lies inside the app, so it is only there while the app is; once the app has moved, the
    // desktop's link handler finds it through its registration for the scheme.
    const QString open = shellQuote(tools::path(tools::Tool::open));
    const QString linkHandler = shellQuote(tools::path(tools::Tool::xdgOpen));
    // Here the app may be a plain executable rather than a bundle folder, so any item at the path counts.
    return QStringLiteral("#!/bin/bash\n") + QStringLiteral("APP=") + shellQuote(appPath) + u'\n' +
           QStringLiteral("URL='quorvel://open?profile=") + paths::shortId(profile.id) + QStringLiteral("'\n") +
           QStringLiteral("if [ -e \"$APP\" ]; then exec ") + open +
           QStringLiteral(" -a \"$APP\" \"$URL\"; else exec ") + linkHandler + QStringLiteral(" \"$URL\"; fi\n");
}

} // namespace quorvel
