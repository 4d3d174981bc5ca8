/*
 * Builds the profiles, import data and held-back copies that the data tests start from. Profiles
 * made by profileIn are only paths, while those from addProfile have files on disk and are saved
 * in the store.
 */
#include "data_fixture.h"

#include "platform/data_copy.h"

namespace quorvel::testsupport {

using namespace Qt::StringLiterals;

Profile profileIn(const QString& name) {
    Profile profile;
    profile.name = name;
    profile.desktopDir = home() + u'/' + name + u"/desktop"_s;
    profile.codeDir = home() + u'/' + name + u"/code"_s;
    return profile;
}

CopyRunner::ItemCopy GatedCopy::copy() {
    return [this](const QString& source, const QString& destination) {
        // The copy comes first, so its files can be inspected while the task waits. If it throws,
        // no permit is taken.
        files::copyDataItem(source, destination);
        // Blocks the calling thread, one permit for each item; the semaphore starts with none.
        gate.acquire();
    };
}

Profile DataFixture::addProfile(const QString& name, const QString& slug) {
    Profile profile;
    profile.id = QUuid::createUuid();
    profile.name = name;
    profile.desktopDir = profilesRoot + u'/' + slug + u"/desktop"_s;
    profile.codeDir = profilesRoot + u'/' + slug + u"/code"_s;
    writeFile(profile.desktopDir + u"/Local State"_s, name.toUtf8() + " desktop");
    writeFile(profile.codeDir + u"/settings.json"_s, name.toUtf8() + " code");
    store.setProfiles(store.profiles() << profile);
    store.save();
    return profile;
}

ImportCandidate DataFixture::makeCandidate(const QString& name, const QString& desktopDir, const QString& codeDir) {
    writeFile(desktopDir + u"/Local State"_s, name.toUtf8() + " desktop");
    writeFile(codeDir + u"/settings.json"_s, name.toUtf8() + " code");
    return {name, desktopDir, codeDir};
}

QString DataFixture::backupSuffix() const {
    // Uses local time, so the suffix depends on the machine's zone: 09:26:53 UTC ends in 102653
    // one hour further east.
    return u".backup-"_s + clock.now().toLocalTime().toString(u"yyyyMMdd-HHmmss"_s);
}

} // namespace quorvel::testsupport
