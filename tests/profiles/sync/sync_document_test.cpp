/*
 * Checks the text form of the sync document from both ends: what the encoder writes or refuses,
 * and what the decoder accepts or rejects. Most tests start from the document that fullDocument()
 * builds and either send it through encodeSyncDocument and decodeSyncDocument and compare, or
 * parse the encoded text as JSON to see which keys it holds. The fault table goes further: it
 * edits that parsed JSON, turns it back into text and decodes the result, so an edited case
 * differs from a readable document only by its own change.
 */
#include "platform/json.h"
#include "profiles/sync/sync_document.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// The ids made with createUuid differ from call to call, so a decoded document can only be
// compared with the very instance that was encoded. The first profile fills its optional fields
// and the second leaves them unset.
SyncDocument fullDocument() {
    // The curly quotes, the umlaut, the line break and the variable with an empty key are there
    // because they must come through the text form unchanged.
    SyncProfile work{QUuid::fromString(u"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"_s),
                     u"Work “ü”"_s,
                     ProfileColor::teal,
                     u"briefcase"_s,
                     true,
                     u"line one\nline two"_s,
                     {EnvVar{QUuid::createUuid(), u"GIT_AUTHOR_NAME"_s, u"A. Person"_s},
                      EnvVar{QUuid::createUuid(), u""_s, u"'quoted'"_s}},
                     787654321.123456789,
                     1765894123.9876543,
                     DockIconStyle::claude};
    // 0.1 has no exact binary form, so it only comes back equal if enough digits are written. The
    // two nullopt values are what the checks for absent keys rely on.
    SyncProfile home{QUuid::createUuid(), u"Home"_s,   ProfileColor::graphite, u""_s, false, u""_s, {}, 0.1,
                     std::nullopt,        std::nullopt};
    // Doubles of this size lie 2^-22 apart, about 0.00000024, so this stamp is the next one above
    // 1765894200. Written with 16 significant digits instead of 17 it would fall back to the whole
    // number.
    return SyncDocument{1765894200.0000002,
                        {work, home},
                        SyncSettings{false, true, true, false, true},
                        {{QUuid::createUuid(), 1765894100.25}, {QUuid::createUuid(), 1765000000.0}},
                        u"5D0C4B3A-2F1E-4D6C-8B7A-695847362514"_s};
}

TEST(SyncDocument, RoundTripsEveryFieldWithExactNumbers) {
    const SyncDocument document = fullDocument();
    const QByteArray text = encodeSyncDocument(document).value();
    // The notes of the first profile hold a line break, so this needs it escaped as well as a
    // layout without line breaks.
    EXPECT_FALSE(text.contains('\n'));
    const SyncDocument back = decodeSyncDocument(text);
    EXPECT_EQ(back, document);
    // EXPECT_EQ compares doubles exactly, with no tolerance. Checking two stamps directly keeps
    // the claim independent of how == is defined for the document.
    EXPECT_EQ(back.updatedAt, 1765894200.0000002);
    EXPECT_EQ(back.profiles[0].createdAt, 787654321.123456789);

    // Absent optional keys stay absent.
    const QJsonObject home = QJsonDocument::fromJson(text)[u"profiles"_s][1].toObject();
    EXPECT_FALSE(home.contains(u"customIconStamp"_s));
    EXPECT_FALSE(home.contains(u"dockIcon"_s));
}

TEST(SyncDocument, ProfilesTravelWithoutTheirFolders) {
    Profile profile;
    profile.id = QUuid::createUuid();
    profile.name = u"Work"_s;
    profile.desktopDir = u"/home/me/desktop"_s;
    profile.codeDir = u"/home/me/code"_s;
    profile.importedFrom = u"/home/me/old"_s;
    profile.dockIcon = DockIconStyle::badge;
    const QByteArray text = encodeSyncDocument(SyncDocument{1, {syncProfile(profile)}, {}}).value();
    // All three paths share this prefix, so one search of the whole text covers them under
    // whatever key they might appear.
    EXPECT_FALSE(text.contains("/home/me")) << text.constData();
    const QJsonObject written = QJsonDocument::fromJson(text)[u"profiles"_s][0].toObject();
    // QJsonObject returns its keys sorted, hence the alphabetical list. It is the full set, so a
    // key added to the format fails here until it is listed; customIconStamp is missing because
    // this profile sets none.
    EXPECT_EQ(written.keys(), (QStringList{u"color"_s, u"createdAt"_s, u"dockIcon"_s, u"env"_s, u"id"_s, u"name"_s,
                                           u"notes"_s, u"openAtStart"_s, u"symbol"_s}));
    EXPECT_EQ(written[u"dockIcon"_s], u"badge"_s);
}

TEST(SyncDocument, AProfileListedTwiceIsReadOnceAsFirstListed) {
    const SyncDocument original = fullDocument();
    SyncDocument document = original;
    SyncProfile again = document.profiles[0];
    // The copy keeps the id and changes only the name, so the comparison shows which entry won:
    // three go in, and the two originals come back.
    again.name = u"Work, listed again"_s;
    document.profiles.append(again);
    const SyncDocument back = decodeSyncDocument(encodeSyncDocument(document).value());
    EXPECT_EQ(back.profiles, original.profiles);
}

// JSON has no literal for NaN or infinity. The encoder has to return nullopt for the whole
// document, even when the bad number sits in an optional field of one profile.
TEST(SyncDocument, NumbersWithoutAJsonFormAreNotEncoded) {
    for (const double bad : {std::nan(""), double(INFINITY)}) {
        SyncDocument document = fullDocument();
        document.updatedAt = bad;
        EXPECT_EQ(encodeSyncDocument(document), std::nullopt);
        // Rebuilt before each change so that only one number is bad at a time.
        document = fullDocument();
        document.profiles[1].createdAt = bad;
        EXPECT_EQ(encodeSyncDocument(document), std::nullopt);
        document = fullDocument();
        document.profiles[1].customIconStamp = bad;
        EXPECT_EQ(encodeSyncDocument(document), std::nullopt);
    }
}

TEST(SyncDocument, AnyFaultMakesTheWholeDocumentUnreadable) {
    using Change = std::function<void(QJsonObject & document, QJsonObject & profile)>;
    // Each change receives the top-level object and the first profile, and edits whichever it
    // needs.
    const struct {
        const char* name;
        Change change;
        bool readable;
    } cases[]{
        {"unknown keys are ignored",
         [](QJsonObject& d, QJsonObject& p) {
             d[u"future"_s] = 1;
             p[u"desktopDir"_s] = u"/elsewhere"_s;
         },
         true},
        {"no dockIcon", [](QJsonObject&, QJsonObject& p) { p.remove(u"dockIcon"_s); }, true},
        {"a document of an older version, without removals or machine",
         [](QJsonObject& d, QJsonObject&) {
             d.remove(u"removedProfiles"_s);
             d.remove(u"machine"_s);
         },
         true},
        {"a removal without its time",
         [](QJsonObject& d, QJsonObject&) {
             // The id is valid here, so the missing time alone must cause the rejection; the next
             // case turns this round.
             d[u"removedProfiles"_s] =
                 QJsonArray{QJsonObject{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)}}};
         },
         false},
        {"a removal whose id is no UUID",
         [](QJsonObject& d, QJsonObject&) {
             d[u"removedProfiles"_s] = QJsonArray{QJsonObject{{u"id"_s, u"work"_s}, {u"removedAt"_s, 1}}};
         },
         false},
        {"null customIconStamp", [](QJsonObject&, QJsonObject& p) { p[u"customIconStamp"_s] = QJsonValue(); }, true},
        {"no notes", [](QJsonObject&, QJsonObject& p) { p.remove(u"notes"_s); }, false},
        {"no symbol", [](QJsonObject&, QJsonObject& p) { p.remove(u"symbol"_s); }, false},
        {"no env", [](QJsonObject&, QJsonObject& p) { p.remove(u"env"_s); }, false},
        {"no createdAt", [](QJsonObject&, QJsonObject& p) { p.remove(u"createdAt"_s); }, false},
        {"openAtStart as text", [](QJsonObject&, QJsonObject& p) { p[u"openAtStart"_s] = u"true"_s; }, false},
        {"createdAt as text", [](QJsonObject&, QJsonObject& p) { p[u"createdAt"_s] = u"1"_s; }, false},
        {"unknown colour", [](QJsonObject&, QJsonObject& p) { p[u"color"_s] = u"Teal"_s; }, false},
        {"unknown dock icon", [](QJsonObject&, QJsonObject& p) { p[u"dockIcon"_s] = u"custom"_s; }, false},
        {"id not a UUID", [](QJsonObject&, QJsonObject& p) { p[u"id"_s] = u"work"_s; }, false},
        {"braced id", [](QJsonObject&, QJsonObject& p) { p[u"id"_s] = QUuid::createUuid().toString(); }, false},
        {"env id not a UUID",
         [](QJsonObject&, QJsonObject& p) {
             p[u"env"_s] = QJsonArray{QJsonObject{{u"id"_s, u"1"_s}, {u"key"_s, u"A"_s}, {u"value"_s, u"B"_s}}};
         },
         false},
        {"env without value",
         [](QJsonObject&, QJsonObject& p) {
             p[u"env"_s] = QJsonArray{
                 QJsonObject{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)}, {u"key"_s, u"A"_s}}};
         },
         false},
        {"profile not an object", [](QJsonObject& d, QJsonObject&) { d[u"profiles"_s] = QJsonArray{1}; }, false},
        {"no updatedAt", [](QJsonObject& d, QJsonObject&) { d.remove(u"updatedAt"_s); }, false},
        {"updatedAt as text", [](QJsonObject& d, QJsonObject&) { d[u"updatedAt"_s] = u"1765894200"_s; }, false},
        {"no settings", [](QJsonObject& d, QJsonObject&) { d.remove(u"settings"_s); }, false},
        {"a switch missing",
         [](QJsonObject& d, QJsonObject&) {
             // toObject() returns a copy, so the edited settings have to be stored back into the
             // document.
             QJsonObject settings = d[u"settings"_s].toObject();
             settings.remove(u"profileShortcuts"_s);
             d[u"settings"_s] = settings;
         },
         false},
        {"a switch as a number",
         [](QJsonObject& d, QJsonObject&) {
             QJsonObject settings = d[u"settings"_s].toObject();
             settings[u"showInDock"_s] = 1;
             d[u"settings"_s] = settings;
         },
         false},
    };
    const QByteArray valid = encodeSyncDocument(fullDocument()).value();
    for (const auto& c : cases) {
        // Parsed afresh for each case, so no change carries over into the next.
        QJsonObject document = QJsonDocument::fromJson(valid).object();
        QJsonArray profiles = document[u"profiles"_s].toArray();
        QJsonObject profile = profiles[0].toObject();
        c.change(document, profile);
        // The profile was edited as a copy and must be put back. The "profile not an object" case
        // leaves an array of one entry, and writing the old profiles over it would undo that
        // change; the other cases still have two.
        if (document[u"profiles"_s].toArray().size() == 2) {
            profiles[0] = profile;
            document[u"profiles"_s] = profiles;
        }
        const QByteArray text = json::compactText(document);
        if (c.readable)
            EXPECT_NO_THROW(decodeSyncDocument(text)) << c.name;
        else
            EXPECT_THROW(decodeSyncDocument(text), json::DecodeError) << c.name;
    }
    // Input that fails before any field is looked at: empty, an array at the top level, cut off in
    // the middle, and bytes that are not JSON text.
    for (const QByteArray& text :
         {QByteArray(), QByteArray("[]"), QByteArray("{\"updatedAt\":1"), QByteArray("\x89PNG\r\n", 6)})
        EXPECT_THROW(decodeSyncDocument(text), json::DecodeError);
}

} // namespace
