#include "app/startup/app_delegate.h"
#include "profiles/data/profile_data.h"

#include "data_fixture.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;
using testsupport::readFile;
using testsupport::Reply;
using testsupport::writeFile;

namespace {

// The delegate as the app wires it to its copies, with a terminate that looks at what a quit would leave behind:
// the profile list as saved at that moment.
class QuitDuringCopyTest : public testsupport::DataFixture {
protected:
    CopyRunner runner{progress};
    ProfileData data{store, runner, clock};
    std::optional<QList<Profile>> savedAtQuit;
    AppDelegate delegate{AppDelegateServices{
        .startup = {},
        .desktopEntries = {},
        .handleURL = [](const QString&) {},
        .reopen = [] {},
        .quitProfilesWithApp = [] { return false; },
        .quitAllProfiles = [] {},
        .copyRunning = [this] { return progress.isCopying(); },
        .stopTakingHandOvers = [] {},
        .announce = [](const QString&) {},
        .terminate =
            [this] {
                const ProfileStore saved(dataFolder + u"/profiles.json"_s, profilesRoot, clock, recorder.hooks);
                savedAtQuit = saved.profiles();
            },
    }};

    // A plugin list of some megabytes that names the Code folder throughout, so rewriting it takes a while.
    ImportCandidate largeCandidate(const QString& name) {
        const ImportCandidate candidate =
            makeCandidate(name, home() + u'/' + name + u"/desktop"_s, home() + u'/' + name + u"/code"_s);
        QByteArray plugins = "{\"plugins\": {";
        for (int i = 0; i < 150000; ++i)
            plugins += "\"p" + QByteArray::number(i) + "\": \"" + candidate.codeDir.toUtf8() + "/plugins/cache/p\", ";
        plugins += "\"last\": 1}}";
        writeFile(candidate.codeDir + u"/plugins/installed_plugins.json"_s, plugins);
        return candidate;
    }

    enum class QuitMoment { atStart, whenTheCardGoes };

    // Runs the operation and asks to quit at the moment given; waits for the quit and for the operation's result.
    void quitDuring(QuitMoment moment, const std::function<void(Reply&)>& start, Reply& reply) {
        savedAtQuit.reset();
        const QMetaObject::Connection watch = QObject::connect(&progress, &CopyProgress::titleChanged, [&] {
            if (moment == QuitMoment::whenTheCardGoes && !progress.isCopying())
                delegate.requestQuit();
        });
        start(reply);
        if (moment == QuitMoment::atStart)
            delegate.requestQuit();
        ASSERT_TRUE(QTest::qWaitFor([&] { return savedAtQuit.has_value(); }, 60000));
        QObject::disconnect(watch);
        ASSERT_TRUE(reply.wait());
        ASSERT_FALSE(reply.error) << reply.error->message().toStdString();
    }
};

// However the quit falls, the app ends only once the imported profile is in the saved list.
TEST_F(QuitDuringCopyTest, AQuitDuringAnImportEndsTheAppOnlyOnceTheProfileIsSaved) {
    const ImportCandidate candidate = largeCandidate(u"Claude"_s);
    for (int run = 0; run < 3; ++run) {
        for (const QuitMoment moment : {QuitMoment::atStart, QuitMoment::whenTheCardGoes}) {
            Reply reply;
            ASSERT_NO_FATAL_FAILURE(quitDuring(
                moment,
                [&](Reply& r) {
                    data.importCopy(candidate, ProfileColor::blue, &context, r.doneWithProfile(), r.failed());
                },
                reply));
            ASSERT_TRUE(reply.profile);
            const bool saved = std::any_of(savedAtQuit->cbegin(), savedAtQuit->cend(),
                                           [&](const Profile& p) { return p.id == reply.profile->id; });
            EXPECT_TRUE(saved) << "run " << run << ", moment " << int(moment);
            EXPECT_FALSE(readFile(reply.profile->codeDir + u"/plugins/installed_plugins.json"_s)
                             .contains(candidate.codeDir.toUtf8()));
        }
    }
}

TEST_F(QuitDuringCopyTest, AQuitDuringAReplaceEndsTheAppOnlyOnceTheNewSourceIsSaved) {
    const ImportCandidate candidate = largeCandidate(u"Claude"_s);
    for (const QuitMoment moment : {QuitMoment::atStart, QuitMoment::whenTheCardGoes}) {
        const Profile work = addProfile(u"Work"_s, u"work-"_s + QString::number(int(moment)));
        Reply reply;
        ASSERT_NO_FATAL_FAILURE(quitDuring(
            moment, [&](Reply& r) { data.replaceProfileData(work, candidate, &context, r.done(), r.failed()); },
            reply));
        const auto saved =
            std::find_if(savedAtQuit->cbegin(), savedAtQuit->cend(), [&](const Profile& p) { return p.id == work.id; });
        ASSERT_NE(saved, savedAtQuit->cend());
        EXPECT_EQ(saved->importedFrom, candidate.desktopDir) << "moment " << int(moment);
    }
}

} // namespace
