#include "profiles/data/plugin_copy.h"

#include "platform/data_copy.h"
#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/json.h"
#include "platform/json_numbers.h"
#include "profiles/failure_text.h"
#include "profiles/profile.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QStringDecoder>

#include <optional>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

QString pluginsFolder(const Profile& profile) {
    return profile.codeDir + u"/plugins"_s;
}

QString settingsFile(const Profile& profile) {
    return profile.codeDir + u"/settings.json"_s;
}

// The top-level object of a JSON text; none when it holds anything else.
std::optional<QJsonObject> parseObject(const QByteArray& data) {
    try {
        return json::parseObject(data);
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
}

// The file's top-level object; none when it is missing, unreadable or holds anything else.
std::optional<QJsonObject> readObject(const QString& path) {
    const std::optional<QByteArray> data = files::readAll(path, files::readLimit::json);
    if (!data)
        return std::nullopt;
    return parseObject(*data);
}

// The target's settings as they may be rewritten: none when the file holds anything but an object, or a number that
// would not be written back with its value.
std::optional<QJsonObject> readRewritableObject(const QString& path) {
    const std::optional<QByteArray> data = files::readAll(path, files::readLimit::json);
    if (!data || !json::numbersSurviveRewrite(*data))
        return std::nullopt;
    return parseObject(*data);
}

int entryCount(const QString& path, const QString& key = {}) {
    const std::optional<QJsonObject> object = readObject(path);
    if (!object)
        return 0;
    if (key.isEmpty())
        return int(object->size());
    const QJsonValue value = object->value(key);
    return value.isObject() ? int(value.toObject().size()) : 0;
}

QString plural(int count, const QString& noun) {
    return QString::number(count) + u' ' + noun + (count == 1 ? QString() : u"s"_s);
}

} // namespace

void rewritePluginFiles(const QString& codeDir, const QString& oldCodeDir) {
    if (oldCodeDir.isEmpty() || oldCodeDir == codeDir)
        return;
    for (const QString& file : {u"/plugins/installed_plugins.json"_s, u"/plugins/known_marketplaces.json"_s}) {
        const QString path = codeDir + file;
        const std::optional<QByteArray> data = files::readAll(path, files::readLimit::json);
        if (!data)
            continue;
        auto decode = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decode(*data);
        if (decode.hasError() || !text.contains(oldCodeDir))
            continue;
        text.replace(oldCodeDir, codeDir);
        try {
            files::writeAtomically(path, text.toUtf8());
        } catch (const Error&) {
            // The list keeps the source's paths; the plugins are there all the same.
        }
    }
}

void mergePluginSettings(const Profile& source, const Profile& target) {
    const QJsonObject from = readObject(settingsFile(source)).value_or(QJsonObject());
    const QString path = settingsFile(target);
    const bool created = !files::exists(path, files::Links::DoNotFollow);
    std::optional<QJsonObject> into = created ? QJsonObject() : readRewritableObject(path);
    if (!into)
        return;
    for (const QString& key : {u"enabledPlugins"_s, u"extraKnownMarketplaces"_s}) {
        const QJsonValue added = from.value(key);
        if (!added.isObject())
            continue;
        const QJsonValue kept = into->value(key);
        QJsonObject merged = kept.isObject() ? kept.toObject() : QJsonObject();
        const QJsonObject entries = added.toObject();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (!merged.contains(it.key()))
                merged.insert(it.key(), it.value());
        }
        into->insert(key, merged);
    }
    try {
        files::writeAtomically(path, json::prettyText(*into));
        if (created)
            files::setMode(path, 0600);
    } catch (const Error&) {
        // The target's settings stay as they were.
    }
}

PluginCopyResult copyPlugins(const Profile& source, const Profile& target) {
    const QString from = pluginsFolder(source);
    const QString into = pluginsFolder(target);
    if (!files::exists(from + u"/installed_plugins.json"_s))
        return {.message = u"“%1” has no plugins installed."_s.arg(source.name)};
    if (files::exists(into + u"/installed_plugins.json"_s))
        return {.message = u"“%1” already has plugins. Nothing was overwritten."_s.arg(target.name)};
    try {
        // A "plugins" folder the user linked elsewhere lists no plugins (checked above); its leftovers are cleared
        // below, and that must never reach what the link points to.
        if (QFileInfo(into).isSymLink())
            files::removeItem(into);
        files::createFolders(into);
        for (const QString& item :
             {u"cache"_s, u"marketplaces"_s, u"installed_plugins.json"_s, u"known_marketplaces.json"_s}) {
            if (!files::exists(from + u'/' + item))
                continue;
            // Without its list of installed plugins the target's plugin items are leftovers; the source's replace
            // them.
            files::tryRemoveItem(into + u'/' + item);
            files::copyDataItem(from + u'/' + item, into + u'/' + item);
        }
    } catch (const Error& error) {
        return {.message = u"Copy failed: "_s + failureText(error)};
    }
    rewritePluginFiles(target.codeDir, source.codeDir);
    const int plugins = entryCount(into + u"/installed_plugins.json"_s, u"plugins"_s);
    const int marketplaces = entryCount(into + u"/known_marketplaces.json"_s);
    mergePluginSettings(source, target);
    return {plugins, marketplaces,
            u"Copied %1 and %2 to “%3”."_s.arg(plural(plugins, u"plugin"_s), plural(marketplaces, u"marketplace"_s),
                                               target.name)};
}

} // namespace quorvel
