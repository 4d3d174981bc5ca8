#include "platform/file_ops.h"
#include "platform/json.h"
#include "profiles/data/plugin_copy.h"
#include "profiles/profile.h"

#include <QByteArrayList>
#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

Profile profileIn(const QString& folder, const QString& name) {
    Profile profile;
    profile.name = name;
    profile.desktopDir = folder + u'/' + name + u"/desktop"_s;
    profile.codeDir = folder + u'/' + name + u"/code"_s;
    return profile;
}

void write(const QString& path, const QByteArray& data) {
    files::createFolders(path.left(path.lastIndexOf(u'/')));
    files::writeInPlace(path, data);
}

std::optional<QJsonObject> objectIn(const QByteArray& text) {
    try {
        return json::parseObject(text);
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
}

} // namespace

// Claude Code writes "settings.json" and the two plugin lists; a user may have edited them by hand. The input holds
// up to four of them, split at NUL bytes: the source's settings, the target's settings, the source's list of
// installed plugins and of known marketplaces. Copying plugins with them must not crash, and the target's settings
// must keep every entry they had: an object keeps all its keys and values (the two plugin switches only gain
// entries), anything else stays byte for byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    const QByteArrayList parts = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
    const auto part = [&parts](int i) { return i < parts.size() ? parts[i] : QByteArray(); };

    QDir(folder.path()).removeRecursively();
    const Profile source = profileIn(folder.path(), u"source"_s);
    const Profile target = profileIn(folder.path(), u"target"_s);
    write(source.codeDir + u"/settings.json"_s, part(0));
    write(target.codeDir + u"/settings.json"_s, part(1));
    write(source.codeDir + u"/plugins/installed_plugins.json"_s, part(2));
    if (parts.size() > 3)
        write(source.codeDir + u"/plugins/known_marketplaces.json"_s, part(3));

    const PluginCopyResult result = copyPlugins(source, target);
    if (result.plugins < 0 || result.marketplaces < 0 || !result.message.startsWith(u"Copied "_s))
        __builtin_trap();

    const QByteArray after =
        files::readAll(target.codeDir + u"/settings.json"_s, files::readLimit::json).value_or(QByteArray());
    const std::optional<QJsonObject> before = objectIn(part(1));
    if (!before) {
        if (after != part(1))
            __builtin_trap();
        return 0;
    }
    const std::optional<QJsonObject> merged = objectIn(after);
    if (!merged)
        __builtin_trap();
    for (auto it = before->begin(); it != before->end(); ++it) {
        const QJsonValue now = merged->value(it.key());
        if (now == it.value())
            continue;
        // Only a plugin switch may change, and only by gaining entries.
        if (it.key() != u"enabledPlugins"_s && it.key() != u"extraKnownMarketplaces"_s)
            __builtin_trap();
        if (it.value().isObject()) {
            const QJsonObject was = it.value().toObject();
            const QJsonObject is = now.toObject();
            for (auto entry = was.begin(); entry != was.end(); ++entry)
                if (is.value(entry.key()) != entry.value())
                    __builtin_trap();
        }
    }
    return 0;
}
