/*
 * Turns a SyncDocument into JSON bytes and back. Both directions are strict and all-or-nothing:
 * encoding gives no bytes once a number isn't finite, and decoding lets the first DecodeError
 * leave, so one bad profile rejects the whole document. CloudSync::upload and
 * CloudSync::readDocument turn these into a push not made and a document not there. Writer and
 * reader spell the key names separately, so a renamed key must change in both.
 */
#include "profiles/sync/sync_document.h"

#include "platform/json.h"
#include "profiles/app_paths.h"
#include "profiles/profile_json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <cmath>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

QJsonObject syncProfileToJson(const SyncProfile& profile) {
    QJsonObject object{
        {u"id"_s, paths::idText(profile.id)},    {u"name"_s, profile.name},
        {u"color"_s, colorName(profile.color)},  {u"symbol"_s, profile.symbol},
        {u"openAtStart"_s, profile.openAtStart}, {u"notes"_s, profile.notes},
        {u"env"_s, envToJson(profile.env)},      {u"createdAt"_s, profile.createdAt},
    };
    // An unset optional leaves its key out, so that it reads back as unset.
    if (profile.customIconStamp)
        object.insert(u"customIconStamp"_s, *profile.customIconStamp);
    if (profile.dockIcon)
        object.insert(u"dockIcon"_s, styleName(*profile.dockIcon));
    return object;
}

SyncProfile syncProfileFromJson(const QJsonValue& value) {
    const QJsonObject object = json::asObject(value, u"profile"_s);
    SyncProfile profile;
    profile.id = idFromText(json::requiredString(object, u"id"_s), u"id"_s);
    profile.name = json::requiredString(object, u"name"_s);
    const QString color = json::requiredString(object, u"color"_s);
    // No fallback colour: a default taken here could replace the profile's real colour on this
    // machine in the next merge.
    const std::optional<ProfileColor> knownColor = profileColorNamed(color);
    if (!knownColor)
        throw json::DecodeError(u"color: unknown colour "_s + color);
    profile.color = *knownColor;
    profile.symbol = json::requiredString(object, u"symbol"_s);
    profile.openAtStart = json::requiredBool(object, u"openAtStart"_s);
    profile.notes = json::requiredString(object, u"notes"_s);
    for (const QJsonValue& var : json::requiredArray(object, u"env"_s))
        profile.env.append(envVarFromJson(var));
    profile.createdAt = json::requiredNumber(object, u"createdAt"_s);
    // Absence carries meaning: CloudSync::applyImage drops this machine's custom image when the
    // document names no stamp.
    profile.customIconStamp = json::optionalNumber(object, u"customIconStamp"_s);
    // A missing style stays unset, and CloudSync::fromRemote then keeps an existing profile's own
    // style; a style that is present but unknown throws.
    if (const std::optional<QString> style = json::optionalString(object, u"dockIcon"_s)) {
        profile.dockIcon = dockIconStyleNamed(*style);
        if (!profile.dockIcon)
            throw json::DecodeError(u"dockIcon: unknown style "_s + *style);
    }
    return profile;
}

QJsonObject settingsToJson(const SyncSettings& settings) {
    return QJsonObject{
        {u"useProfileIcons"_s, settings.useProfileIcons},         {u"showInDock"_s, settings.showInDock},
        {u"quitProfilesWithApp"_s, settings.quitProfilesWithApp}, {u"routeSignInLinks"_s, settings.routeSignInLinks},
        {u"profileShortcuts"_s, settings.profileShortcuts},
    };
}

// Values are matched to SyncSettings by position, and all are bool, so a swapped pair would
// compile and silently exchange two switches.
SyncSettings settingsFromJson(const QJsonObject& object) {
    return SyncSettings{
        json::requiredBool(object, u"useProfileIcons"_s),     json::requiredBool(object, u"showInDock"_s),
        json::requiredBool(object, u"quitProfilesWithApp"_s), json::requiredBool(object, u"routeSignInLinks"_s),
        json::requiredBool(object, u"profileShortcuts"_s),
    };
}

} // namespace

// Also filled by position: name, symbol and notes share a type, so this order must follow the
// fields of SyncProfile.
SyncProfile syncProfile(const Profile& profile) {
    return SyncProfile{profile.id,    profile.name, profile.color,     profile.symbol,          profile.openAtStart,
                       profile.notes, profile.env,  profile.createdAt, profile.customIconStamp, profile.dockIcon};
}

std::optional<QByteArray> encodeSyncDocument(const SyncDocument& document) {
    if (!std::isfinite(document.updatedAt))
        return std::nullopt;
    QJsonArray profiles;
    for (const SyncProfile& profile : document.profiles) {
        // The writer would turn them into null, which no reader takes for a number.
        if (!std::isfinite(profile.createdAt) || !std::isfinite(profile.customIconStamp.value_or(0)))
            return std::nullopt;
        profiles.append(syncProfileToJson(profile));
    }
    // Iterating the map gives its values, the removal times, not the profile ids.
    for (const double when : document.removedProfiles)
        if (!std::isfinite(when))
            return std::nullopt;
    QJsonObject object{
        {u"updatedAt"_s, document.updatedAt},
        {u"profiles"_s, profiles},
        {u"settings"_s, settingsToJson(document.settings)},
        {u"removedProfiles"_s, removedProfilesToJson(document.removedProfiles)},
    };
    // Left out when empty; decoding turns the missing key back into an empty string, so the
    // document survives the round trip unchanged.
    if (!document.machine.isEmpty())
        object.insert(u"machine"_s, document.machine);
    return json::compactText(object);
}

SyncDocument decodeSyncDocument(const QByteArray& data) {
    const QJsonObject object = json::parseObject(data);
    SyncDocument document;
    document.updatedAt = json::requiredNumber(object, u"updatedAt"_s);
    QSet<QUuid> seen;
    for (const QJsonValue& value : json::requiredArray(object, u"profiles"_s)) {
        // A profile listed twice (a merge of two edits gone wrong) would become two profiles sharing one id and
        // one set of folder names: the first entry stands.
        SyncProfile profile = syncProfileFromJson(value);
        // Entries with ids A, B, A give A, B in that order, with the first A's values. The second
        // A is parsed before this check, so a malformed duplicate still rejects the document.
        if (!seen.contains(profile.id)) {
            seen.insert(profile.id);
            document.profiles.append(std::move(profile));
        }
    }
    document.settings = settingsFromJson(json::requiredObject(object, u"settings"_s));
    document.removedProfiles = removedProfilesFromJson(object);
    document.machine = json::optionalString(object, u"machine"_s).value_or(QString());
    return document;
}

} // namespace quorvel
