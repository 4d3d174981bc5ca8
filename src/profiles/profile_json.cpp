/*
 * Converts profiles, their variables and the record of removed profiles to JSON and back.
 * ProfileStore builds its document from the writing functions and loads through
 * profileFileFromJson, which hands each part to the matching reader. The readers return complete
 * values or throw json::DecodeError, so one bad entry fails the whole read. Nothing here keeps
 * state or touches the disk.
 */
#include "profiles/profile_json.h"

#include "platform/json.h"
#include "profiles/app_paths.h"

#include <QJsonArray>

#include <algorithm>

namespace quorvel {

using namespace Qt::StringLiterals;

// Only the plain 36-character form counts; the braced forms QUuid also accepts do not.
QUuid idFromText(const QString& text, const QString& what) {
    const QUuid id = QUuid::fromString(text);
    // fromString gives a null id both for malformed text and for the id made of zeros. Comparing
    // with the null id's own text tells them apart: that text is accepted, while any other text
    // that yields null throws.
    if (text.size() != 36 || (id.isNull() && text != QUuid().toString(QUuid::WithoutBraces)))
        throw json::DecodeError(u"%1: not a valid id"_s.arg(what));
    return id;
}

QJsonObject envVarToJson(const EnvVar& var) {
    return QJsonObject{
        {u"id"_s, paths::idText(var.id)},
        {u"key"_s, var.key},
        {u"value"_s, var.value},
    };
}

QJsonArray envToJson(const QList<EnvVar>& env) {
    QJsonArray array;
    for (const EnvVar& var : env)
        array.append(envVarToJson(var));
    return array;
}

EnvVar envVarFromJson(const QJsonValue& value) {
    const QJsonObject object = json::asObject(value, u"env"_s);
    // The initialisers follow the field order of EnvVar. Key and value are both text, so swapping
    // them would still compile.
    return EnvVar{
        idFromText(json::requiredString(object, u"id"_s), u"env id"_s),
        json::requiredString(object, u"key"_s),
        json::requiredString(object, u"value"_s),
    };
}

QJsonObject profileToJson(const Profile& profile) {
    QJsonObject object{
        {u"id"_s, paths::idText(profile.id)},         {u"name"_s, profile.name},
        {u"color"_s, colorName(profile.color)},       {u"symbol"_s, profile.symbol},
        {u"desktopDir"_s, profile.desktopDir},        {u"codeDir"_s, profile.codeDir},
        {u"openAtStart"_s, profile.openAtStart},      {u"notes"_s, profile.notes},
        {u"env"_s, envToJson(profile.env)},           {u"createdAt"_s, profile.createdAt},
        {u"dockIcon"_s, styleName(profile.dockIcon)},
    };
    // These two keys are written only when set, so a reader gets none back rather than an empty
    // value. The fields above are written even when empty.
    if (profile.importedFrom)
        object.insert(u"importedFrom"_s, *profile.importedFrom);
    if (profile.customIconStamp)
        object.insert(u"customIconStamp"_s, *profile.customIconStamp);
    return object;
}

Profile profileFromJson(const QJsonValue& value, ReferenceSeconds readingTime) {
    const QJsonObject object = json::asObject(value, u"profile"_s);
    Profile profile;
    profile.id = idFromText(json::requiredString(object, u"id"_s), u"id"_s);
    profile.name = json::requiredString(object, u"name"_s);
    // An absent colour keeps the default of Profile, but an unknown name throws. Falling back to
    // the default would let the next save overwrite the name in the file.
    if (const std::optional<QString> name = json::optionalString(object, u"color"_s)) {
        const std::optional<ProfileColor> color = profileColorNamed(*name);
        if (!color)
            throw json::DecodeError(u"color: unknown colour "_s + *name);
        profile.color = *color;
    }
    profile.symbol = json::optionalString(object, u"symbol"_s).value_or(QString());
    profile.desktopDir = json::requiredString(object, u"desktopDir"_s);
    profile.codeDir = json::requiredString(object, u"codeDir"_s);
    profile.openAtStart = json::optionalBool(object, u"openAtStart"_s).value_or(false);
    profile.notes = json::optionalString(object, u"notes"_s).value_or(QString());
    for (const QJsonValue& var : json::optionalArray(object, u"env"_s).value_or(QJsonArray()))
        profile.env.append(envVarFromJson(var));
    // Profiles without a creation time all get the same one within a read. It changes with each
    // read until a save stores it.
    profile.createdAt = json::optionalNumber(object, u"createdAt"_s).value_or(readingTime);
    profile.importedFrom = json::optionalString(object, u"importedFrom"_s);
    profile.customIconStamp = json::optionalNumber(object, u"customIconStamp"_s);
    if (const std::optional<QString> name = json::optionalString(object, u"dockIcon"_s)) {
        const std::optional<DockIconStyle> style = dockIconStyleNamed(*name);
        if (!style)
            throw json::DecodeError(u"dockIcon: unknown style "_s + *name);
        profile.dockIcon = *style;
    }
    return profile;
}

QJsonArray removedProfilesToJson(const RemovedProfiles& removed) {
    QList<QUuid> ids = removed.keys();
    // QHash has no stable order, so without sorting the same removals could be written as
    // different text from one run to the next.
    std::sort(ids.begin(), ids.end(),
              [](const QUuid& a, const QUuid& b) { return paths::idText(a) < paths::idText(b); });
    QJsonArray array;
    for (const QUuid& id : ids)
        array.append(QJsonObject{{u"id"_s, paths::idText(id)}, {u"removedAt"_s, removed.value(id)}});
    return array;
}

RemovedProfiles removedProfilesFromJson(const QJsonObject& object) {
    RemovedProfiles removed;
    for (const QJsonValue& value : json::optionalArray(object, u"removedProfiles"_s).value_or(QJsonArray())) {
        const QJsonObject entry = json::asObject(value, u"removedProfiles"_s);
        const QUuid id = idFromText(json::requiredString(entry, u"id"_s), u"removedProfiles id"_s);
        const double when = json::requiredNumber(entry, u"removedAt"_s);
        // Merged through joined because a plain insert would let the last entry for an id win.
        removed = joined(std::move(removed), {{id, when}});
    }
    return removed;
}

RemovedProfiles joined(RemovedProfiles a, const RemovedProfiles& b) {
    for (auto it = b.cbegin(); it != b.cend(); ++it) {
        const auto known = a.constFind(it.key());
        // With X at 200 in a, and X at 100 and Y at 50 in b, the result is X at 100 and Y at 50.
        // An equal or later time changes nothing, so the order in which sets are joined does not
        // matter.
        if (known == a.cend() || it.value() < *known)
            a.insert(it.key(), it.value());
    }
    return a;
}

ProfileFileContent profileFileFromJson(const QByteArray& text, ReferenceSeconds readingTime) {
    const QJsonObject document = json::parseObject(text);
    // Called only for its check: the number is not used afterwards.
    json::requiredInteger(document, u"version"_s);
    ProfileFileContent content;
    for (const QJsonValue& value : json::requiredArray(document, u"profiles"_s))
        content.profiles.append(profileFromJson(value, readingTime));
    for (const QJsonValue& value : json::requiredArray(document, u"dismissedImports"_s))
        content.dismissedImports.insert(json::asString(value, u"dismissedImports"_s));
    // ProfileStore::write leaves this key out when nothing was removed, so it may be missing,
    // unlike the two arrays above.
    content.removedProfiles = removedProfilesFromJson(document);
    return content;
}

} // namespace quorvel
