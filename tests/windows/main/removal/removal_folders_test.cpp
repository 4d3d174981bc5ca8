/*
 * Checks which folders a removal may take to the Trash. The first test covers the ownership rule,
 * which compares where a path really leads with the profiles folder. The second covers the list of
 * targets built on that rule, where a profile's base folder joins its two data folders only if no
 * other profile lives there. Both run tables of cases against real folders and links in the test's
 * home.
 */
#include "test_home.h"

#include "profiles/app_paths.h"
#include "profiles/profile.h"
#include "windows/main/removal/removal_folders.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testsupport;
using namespace Qt::StringLiterals;

namespace {

QString root() {
    return paths::profilesRootURL();
}

// Only builds the value: nothing is created on disk or stored, so a case may name folders that
// don't exist.
Profile profileAt(const QString& name, const QString& desktopDir, const QString& codeDir) {
    Profile profile;
    profile.id = QUuid::createUuid();
    profile.name = name;
    profile.desktopDir = desktopDir;
    profile.codeDir = codeDir;
    return profile;
}

QStringList pathsOf(const QList<removal::TrashTarget>& targets) {
    QStringList result;
    for (const removal::TrashTarget& target : targets)
        result.append(target.path);
    return result;
}

} // namespace

TEST(RemovalFolders, AppOwnedMeansStrictlyBelowTheProfilesFolderWhereverLinksLead) {
    // The links below need something real to lead to; the path "not yet created" in the table is
    // left out on purpose, as a missing folder is judged by its location too.
    makeFolder(root() + u"/work/desktop"_s);
    makeFolder(home() + u"/elsewhere"_s);
    // A link from outside into the profiles folder, one from inside out, and one to the profiles folder itself.
    makeLink(root() + u"/work"_s, home() + u"/work link"_s);
    // `makeLink` takes the target first and the link second, so "escape" lies in the profiles
    // folder but leads out of it.
    makeLink(home() + u"/elsewhere"_s, root() + u"/escape"_s);
    makeLink(root(), home() + u"/profiles link"_s);
    // A link inside the profiles folder that leads back to it counts as that folder, which is not
    // owned.
    makeLink(root(), root() + u"/self"_s);

    // The paths with "X" appended share the root's text but are siblings of it, so a plain prefix
    // comparison would get them wrong. "work/.." comes out as the root itself and is refused,
    // while "work/../other" is a folder below it and is accepted.
    const struct {
        QString path;
        bool owned;
    } cases[] = {
        {root(), false},
        {root() + u"/"_s, false},
        {root() + u"/work"_s, true},
        {root() + u"/work/desktop"_s, true},
        {root() + u"/not yet created/code"_s, true},
        {root() + u"X"_s, false},
        {root() + u"X/work"_s, false},
        {u"~"_s, false},
        {home(), false},
        {u"~/Library/Application Support/Quorvel/Profiles/work"_s, true},
        {u"~/Library/Application Support/Quorvel/Profiles"_s, false},
        {root() + u"/work/.."_s, false},
        {root() + u"/work/../other"_s, true},
        {home() + u"/work link/desktop"_s, true},
        {home() + u"/profiles link"_s, false},
        {home() + u"/profiles link/work"_s, true},
        {root() + u"/escape"_s, false},
        {root() + u"/escape/inside"_s, false},
        {root() + u"/self"_s, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(removal::isAppOwned(c.path, root()), c.owned) << c.path.toStdString();
}

TEST(RemovalFolders, TrashTargetsTakeTheOwnBaseFolderOnlyWhenNoOtherProfileLivesInIt) {
    // Work's two folders share this parent, which is what makes it a base folder that can go as a
    // whole.
    const QString base = root() + u"/work"_s;
    const Profile created = profileAt(u"Work"_s, base + u"/desktop"_s, base + u"/code"_s);
    const Profile adopted =
        profileAt(u"Adopted"_s, home() + u"/Library/Application Support/Claude"_s, home() + u"/.claude"_s);
    // Only the Desktop folder lies in the profiles folder, so the Code folder in the home must not
    // become a target.
    const Profile mixed = profileAt(u"Mixed"_s, base + u"/desktop"_s, home() + u"/.claude"_s);
    // The parent of these two is the profiles folder itself, which must never be taken as a base
    // folder.
    const Profile flat = profileAt(u"Flat"_s, root() + u"/flat-desktop"_s, root() + u"/flat-code"_s);
    // Adopted in place inside Work's base folder.
    const Profile lodger = profileAt(u"Lodger"_s, base + u"/lodger"_s, home() + u"/.claude-lodger"_s);
    // Adopted in place inside Work's own Desktop folder.
    const Profile nested = profileAt(u"Nested"_s, base + u"/desktop/nested"_s, home() + u"/.claude-nested"_s);
    makeFolder(home() + u"/links"_s);
    makeFolder(base + u"/desktop"_s);
    // The link lies outside the profiles folder and leads in; the expected target is the real
    // folder, not the link.
    makeLink(base + u"/desktop"_s, home() + u"/links/desktop"_s);
    const Profile linked = profileAt(u"Linked"_s, home() + u"/links/desktop"_s, base + u"/code"_s);

    const struct {
        const char* what;
        Profile profile;
        QList<Profile> others;
        QStringList expected;
    } cases[] = {
        {"created by the app", created, {}, {base + u"/desktop"_s, base + u"/code"_s, base}},
        {"adopted in place", adopted, {}, {}},
        {"one folder of each", mixed, {}, {base + u"/desktop"_s}},
        {"folders directly in the profiles folder", flat, {}, {root() + u"/flat-desktop"_s, root() + u"/flat-code"_s}},
        {"another profile in the base folder", created, {lodger}, {base + u"/desktop"_s, base + u"/code"_s}},
        {"another profile in its own folder", created, {nested}, {base + u"/desktop"_s, base + u"/code"_s}},
        {"a folder reached through a link", linked, {}, {base + u"/desktop"_s, base + u"/code"_s, base}},
    };
    for (const auto& c : cases) {
        QList<Profile> profiles = c.others;
        // The list also holds the profile being removed, so its own presence in the base folder
        // must not count as another profile's.
        profiles.prepend(c.profile);
        const QList<removal::TrashTarget> targets = removal::trashTargets(c.profile, profiles, root());
        EXPECT_EQ(pathsOf(targets), c.expected) << c.what;
    }

    // Nested lives in Work's Desktop folder. That folder is still listed, but marked with the name
    // of the profile it is kept for, while the Code folder carries no such mark.
    const QList<removal::TrashTarget> kept = removal::trashTargets(created, {created, nested}, root());
    // The base folder is missing from the list because Nested lies below it as well. The size is
    // asserted because the next lines index into the list.
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].keptFor, u"Nested"_s);
    EXPECT_EQ(kept[0].label, u"desktop"_s);
    EXPECT_EQ(kept[1].keptFor, std::nullopt);
}
