/*
 * Checks how the plugins of one profile reach another: mergePluginSettings carries the plugin keys
 * of settings.json across, and copyPlugins copies the plugins folder and is expected to bring
 * those keys along too. The tests write real files into the Code folders of small profiles, run
 * one of the two functions and read the files back, so they judge what is on disk as well as the
 * returned counts and message. Much of this is about what must survive: the target's own choices,
 * text that can't be parsed or written back without loss, and a folder reached through a link.
 */
#include "platform/file_ops.h"
#include "platform/json.h"
#include "profiles/data/plugin_copy.h"
#include "profiles/profile.h"

#include "data_fixture.h"
#include "test_home.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;
using testsupport::profileIn;

namespace {

// Compares as parsed objects, so key order and spacing don't count. Tests that care about exact
// bytes read the file themselves.
QJsonObject settingsOf(const Profile& profile) {
    return json::parseObject(testsupport::readFile(profile.codeDir + u"/settings.json"_s));
}

void writeSettings(const Profile& profile, const QJsonObject& settings) {
    testsupport::writeFile(profile.codeDir + u"/settings.json"_s, json::prettyText(settings));
}

// Plugins as Claude Code lists them: absolute paths into its own folder.
void installPlugins(const Profile& profile, int plugins, std::optional<int> marketplaces) {
    // The keys run plugin-0@market, plugin-1@market and so on, and the paths start with this
    // profile's Code folder: two plugins give plugins/cache/p0 and plugins/cache/p1 below it. That
    // prefix is what a copy has to change.
    QJsonObject installed;
    for (int i = 0; i < plugins; ++i)
        installed.insert(u"plugin-%1@market"_s.arg(i),
                         QJsonObject{{u"installPath"_s, profile.codeDir + u"/plugins/cache/p%1"_s.arg(i)}});
    testsupport::writeFile(profile.codeDir + u"/plugins/installed_plugins.json"_s,
                           json::prettyText(QJsonObject{{u"version"_s, 2}, {u"plugins"_s, installed}}));
    // One file on disk is enough, whatever the count: the expected numbers come from the lists,
    // and this file shows that the folder's content came along.
    testsupport::writeFile(profile.codeDir + u"/plugins/cache/p0/plugin.json"_s, "{}");
    // Without a value no marketplace list is written, so a test can put its own bytes there. Zero
    // is different: it writes a list that is an empty object.
    if (!marketplaces)
        return;
    QJsonObject known;
    for (int i = 0; i < *marketplaces; ++i)
        known.insert(u"market-%1"_s.arg(i),
                     QJsonObject{{u"installLocation"_s, profile.codeDir + u"/plugins/marketplaces/m%1"_s.arg(i)}});
    testsupport::writeFile(profile.codeDir + u"/plugins/known_marketplaces.json"_s, json::prettyText(known));
}

TEST(MergePluginSettings, AddsOnlyWhatTheTargetLacksAndKeepsEverythingElse) {
    const Profile source = profileIn(u"source"_s);
    const Profile target = profileIn(u"target"_s);
    // Key a is in both files with opposite values, b only in the source, c only in the target. The
    // merge must give a false, b true and c true. The model differs too, but it isn't a plugin
    // key, so the target's stays.
    writeSettings(source, {{u"enabledPlugins"_s, QJsonObject{{u"a"_s, true}, {u"b"_s, true}}},
                           {u"extraKnownMarketplaces"_s, QJsonObject{{u"m"_s, QJsonObject{{u"source"_s, u"git"_s}}}}},
                           {u"model"_s, u"source-model"_s}});
    writeSettings(target, {{u"enabledPlugins"_s, QJsonObject{{u"a"_s, false}, {u"c"_s, true}}},
                           {u"model"_s, u"mine"_s},
                           {u"env"_s, QJsonObject{{u"KEY"_s, u"value"_s}}}});

    mergePluginSettings(source, target);
    EXPECT_EQ(settingsOf(target),
              (QJsonObject{{u"enabledPlugins"_s, QJsonObject{{u"a"_s, false}, {u"b"_s, true}, {u"c"_s, true}}},
                           {u"extraKnownMarketplaces"_s, QJsonObject{{u"m"_s, QJsonObject{{u"source"_s, u"git"_s}}}}},
                           {u"model"_s, u"mine"_s},
                           {u"env"_s, QJsonObject{{u"KEY"_s, u"value"_s}}}}));
}

TEST(MergePluginSettings, CreatesAMissingTargetFileWithOnlyThePluginKeys) {
    const Profile source = profileIn(u"source"_s);
    const Profile target = profileIn(u"target"_s);
    // The array under enabledPlugins has the wrong type for that key and must be left out without
    // holding back the valid extraKnownMarketplaces beside it.
    writeSettings(source, {{u"enabledPlugins"_s, QJsonArray{u"not an object"_s}},
                           {u"extraKnownMarketplaces"_s, QJsonObject{{u"m"_s, 1}}},
                           {u"model"_s, u"x"_s}});
    // The folder exists but settings.json doesn't, so the merge has to create the file, readable
    // and writable by its owner alone.
    testsupport::makeFolder(target.codeDir);
    mergePluginSettings(source, target);
    EXPECT_EQ(settingsOf(target), (QJsonObject{{u"extraKnownMarketplaces"_s, QJsonObject{{u"m"_s, 1}}}}));
    EXPECT_EQ(files::mode(target.codeDir + u"/settings.json"_s), 0600u);

    const Profile empty = profileIn(u"empty"_s);
    testsupport::makeFolder(empty.codeDir);
    // No settings are written for this source, so there are no plugin keys to carry over.
    mergePluginSettings(profileIn(u"nobody"_s), empty);
    EXPECT_EQ(settingsOf(empty), QJsonObject());
}

TEST(MergePluginSettings, LeavesATargetFileThatIsNotAJsonObjectUntouched) {
    const Profile source = profileIn(u"source"_s);
    writeSettings(source, {{u"enabledPlugins"_s, QJsonObject{{u"a"_s, true}}}});
    // The first text has a comment and a trailing comma, which strict JSON forbids; the next two
    // are valid JSON but not objects; the last is an empty file. Merging would mean writing a new
    // object over what the user has, so the bytes must stay the same.
    for (const QByteArray& content : {QByteArray("{\"model\": \"mine\", // a comment\n}"), QByteArray("[1, 2]"),
                                      QByteArray("\"text\""), QByteArray()}) {
        const Profile target = profileIn(u"target"_s);
        testsupport::writeFile(target.codeDir + u"/settings.json"_s, content);
        mergePluginSettings(source, target);
        EXPECT_EQ(testsupport::readFile(target.codeDir + u"/settings.json"_s), content) << content.toStdString();
    }
}

TEST(MergePluginSettings, LeavesATargetFileWithNumbersItCannotWriteBackUntouched) {
    const Profile source = profileIn(u"source"_s);
    writeSettings(source, {{u"enabledPlugins"_s, QJsonObject{{u"a"_s, true}}}});
    // Reading these into doubles and writing them back would change digits: 12345678901234567890
    // is beyond a signed 64-bit integer, and the nearest double is 12345678901234567168. The third
    // sits inside a list inside an object, so looking at the top-level values alone would miss it.
    const QByteArray content[] = {
        "{\"big\": 12345678901234567890}",
        "{\"precise\": 0.1000000000000000000001, \"enabledPlugins\": {}}",
        "{\"deep\": {\"list\": [1, -98765432109876543210987]}}",
    };
    for (const QByteArray& text : content) {
        const Profile target = profileIn(u"target"_s);
        testsupport::writeFile(target.codeDir + u"/settings.json"_s, text);
        mergePluginSettings(source, target);
        EXPECT_EQ(testsupport::readFile(target.codeDir + u"/settings.json"_s), text) << text.toStdString();
    }

    // Numbers written another way but with a value a double holds are no reason to refuse.
    const Profile target = profileIn(u"spelled"_s);
    // 1.50 and 1e2 may be spelled differently afterwards, as their values stay. 9007199254740993
    // is 2^53 + 1, which a double can't hold but a 64-bit integer can, so it is expected back as a
    // qint64. The last value is a string of digits, not a number.
    testsupport::writeFile(
        target.codeDir + u"/settings.json"_s,
        "{\"a\": 1.50, \"b\": 1e2, \"c\": -0.0, \"d\": 9007199254740993, \"e\": \"12345678901234567890\"}");
    mergePluginSettings(source, target);
    EXPECT_EQ(settingsOf(target), (QJsonObject{{u"a"_s, 1.5},
                                               {u"b"_s, 100},
                                               {u"c"_s, 0.0},
                                               {u"d"_s, qint64(9007199254740993)},
                                               {u"e"_s, u"12345678901234567890"_s},
                                               {u"enabledPlugins"_s, QJsonObject{{u"a"_s, true}}}}));
}

TEST(CopyPlugins, CopiesIntoATargetWithoutPluginsAndPointsThePathsAtIt) {
    const Profile source = profileIn(u"source"_s);
    const Profile target = profileIn(u"target"_s);
    // Two and three, so that swapped counts would show in the result and in the message.
    installPlugins(source, 2, 3);
    testsupport::writeFile(source.codeDir + u"/plugins/marketplaces/m0/README"_s, "market");
    writeSettings(source, {{u"enabledPlugins"_s, QJsonObject{{u"plugin-0@market"_s, true}}}});
    // Leftovers of plugins the target once had: replaced, since it lists none.
    testsupport::writeFile(target.codeDir + u"/plugins/cache/old/plugin.json"_s, "old");

    const PluginCopyResult result = copyPlugins(source, target);
    EXPECT_EQ(result.plugins, 2);
    EXPECT_EQ(result.marketplaces, 3);
    EXPECT_EQ(result.message, u"Copied 2 plugins and 3 marketplaces to “target”."_s);
    EXPECT_FALSE(files::exists(target.codeDir + u"/plugins/cache/old"_s));
    EXPECT_EQ(testsupport::readFile(target.codeDir + u"/plugins/marketplaces/m0/README"_s), "market");
    // Both lists must have been rewritten: a path that still led to the source would make the
    // target use the other profile's files.
    for (const char* list : {"/plugins/installed_plugins.json", "/plugins/known_marketplaces.json"}) {
        const QString text = QString::fromUtf8(testsupport::readFile(target.codeDir + QString::fromLatin1(list)));
        EXPECT_FALSE(text.contains(source.codeDir)) << list;
        EXPECT_TRUE(text.contains(target.codeDir + u"/plugins/"_s)) << list;
    }
    EXPECT_EQ(settingsOf(target), (QJsonObject{{u"enabledPlugins"_s, QJsonObject{{u"plugin-0@market"_s, true}}}}));
}

TEST(CopyPlugins, ALinkedPluginsFolderIsReplacedNotClearedThrough) {
    const Profile source = profileIn(u"source"_s);
    const Profile target = profileIn(u"target"_s);
    installPlugins(source, 1, 1);
    // The user's own folder, linked in as the target's "plugins": it lists no plugins but holds a cache.
    const QString shared = home() + u"/shared plugins"_s;
    testsupport::writeFile(shared + u"/cache/mine/plugin.json"_s, "mine");
    testsupport::writeFile(shared + u"/known_marketplaces.json"_s, "{\"my-market\": {}}");
    testsupport::makeFolder(target.codeDir);
    // Deleting or writing through this link would reach the user's own folder. Without the link
    // the later checks would prove nothing, hence the assertion.
    ASSERT_TRUE(QFile::link(shared, target.codeDir + u"/plugins"_s));

    const PluginCopyResult result = copyPlugins(source, target);
    EXPECT_EQ(result.message, u"Copied 1 plugin and 1 marketplace to “target”."_s);
    EXPECT_EQ(testsupport::readFile(shared + u"/cache/mine/plugin.json"_s), "mine");
    EXPECT_EQ(testsupport::readFile(shared + u"/known_marketplaces.json"_s), "{\"my-market\": {}}");
    // A list here would mean that the copy was written through the link.
    EXPECT_FALSE(files::exists(shared + u"/installed_plugins.json"_s));
    EXPECT_FALSE(QFileInfo(target.codeDir + u"/plugins"_s).isSymLink());
    EXPECT_TRUE(files::exists(target.codeDir + u"/plugins/cache/p0/plugin.json"_s));
}

TEST(CopyPlugins, CountsInTheSingularAndPluralAndLeavesAListThatIsNotUtf8AsItIs) {
    const Profile source = profileIn(u"source"_s);
    const Profile target = profileIn(u"target"_s);
    installPlugins(source, 1, std::nullopt);
    // The lone byte e9 before a quote is not valid UTF-8, so decoding and encoding the text would
    // alter it. Although the list names the source's folder, it must arrive byte for byte, and it
    // counts as no marketplaces.
    const QByteArray latin1 = "{\"plugins\": {}, \"path\": \"" + source.codeDir.toUtf8() + "/caf\xe9\"}";
    testsupport::writeFile(source.codeDir + u"/plugins/known_marketplaces.json"_s, latin1);

    const PluginCopyResult result = copyPlugins(source, target);
    EXPECT_EQ(result.message, u"Copied 1 plugin and 0 marketplaces to “target”."_s);
    EXPECT_EQ(result.plugins, 1);
    EXPECT_EQ(result.marketplaces, 0);
    EXPECT_EQ(testsupport::readFile(target.codeDir + u"/plugins/known_marketplaces.json"_s), latin1);
}

TEST(CopyPlugins, RefusesWithItsMessagesAndTouchesNothing) {
    const Profile empty = profileIn(u"empty"_s);
    const Profile owner = profileIn(u"owner"_s);
    const Profile other = profileIn(u"other"_s);
    installPlugins(owner, 1, 1);
    installPlugins(other, 2, 0);
    const QByteArray otherList = testsupport::readFile(other.codeDir + u"/plugins/installed_plugins.json"_s);
    const Profile blocked = profileIn(u"blocked"_s);
    // A plain file takes the name the copy needs for its folder, so the copy itself has to fail,
    // unlike the two refusals below.
    testsupport::writeFile(blocked.codeDir + u"/plugins"_s, "a file where the folder belongs");

    struct Case {
        Profile source;
        Profile target;
        QString message;
    };
    const Case cases[] = {
        {empty, owner, u"“empty” has no plugins installed."_s},
        {owner, other, u"“other” already has plugins. Nothing was overwritten."_s},
    };
    for (const Case& c : cases) {
        const PluginCopyResult result = copyPlugins(c.source, c.target);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.plugins, 0);
        EXPECT_EQ(result.marketplaces, 0);
    }
    EXPECT_EQ(testsupport::readFile(other.codeDir + u"/plugins/installed_plugins.json"_s), otherList);

    // The failure arrives as a message and a zero count in the ordinary result; an exception that
    // got out would fail the test.
    const PluginCopyResult failed = copyPlugins(owner, blocked);
    EXPECT_TRUE(failed.message.startsWith(u"Copy failed: "_s)) << failed.message.toStdString();
    EXPECT_EQ(failed.plugins, 0);
    EXPECT_EQ(testsupport::readFile(blocked.codeDir + u"/plugins"_s), "a file where the folder belongs");
}

} // namespace
