#include "services/updates/bundle_updater.h"

#include "fake_clock.h"
#include "fake_timer_scheduler.h"
#include "https_test_server.h"
#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/preferences_domain.h"
#include "platform/property_list.h"
#include "services/updates/update_signature.h"
#include "test_home.h"
#include "file_size_limit.h"
#include "unprivileged_run.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cerrno>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using testsupport::FakeClock;
using testsupport::FakeTimerScheduler;
using testsupport::home;
using testsupport::HttpsTestServer;

// Failures are reported with EXPECT because the fatal ASSERT macros do not work in a function that
// returns a value; the caller goes on with whatever was printed. Trimming takes off the final
// newline, so that a printed key can be decoded as it is.
QByteArray runScript(const QString& name, const QStringList& arguments) {
    QProcess script;
    script.start(u"bash"_s, QStringList{QStringLiteral(QUORVEL_SCRIPTS_DIR) + u'/' + name} + arguments);
    EXPECT_TRUE(script.waitForFinished(60000));
    EXPECT_EQ(script.exitCode(), 0) << name.toStdString() << ": " << script.readAllStandardError().toStdString();
    return script.readAllStandardOutput().trimmed();
}

// An app bundle with a version, a program and a marker file that tells builds apart.
void makeBundle(const QString& path, const QString& version, const QString& marker) {
    testsupport::writeFile(path + u"/Contents/MacOS/quorvel"_s, "#!/bin/sh\nexit 0\n");
    // The mode is set after the file is written, since there must be a file to set it on. The
    // install test looks for the executable bit again after packing and unpacking.
    QFile::setPermissions(path + u"/Contents/MacOS/quorvel"_s,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    // The marker is a file named after itself: old.txt in the installed build, new.txt in a
    // released one. Finding both would mean that the builds were mixed instead of one replacing
    // the other.
    testsupport::writeFile(path + u"/Contents/Resources/"_s + marker, marker.toUtf8());
    plist::writeFile(path + u"/Contents/Info.plist"_s,
                     QVariantMap{{u"CFBundleShortVersionString"_s, version}, {u"CFBundleExecutable"_s, u"quorvel"_s}},
                     plist::Format::Xml);
}

// A list that cannot be read gives an empty string through the empty map, so a comparison with a
// version fails with a readable message.
QString bundleVersion(const QString& path) {
    return plist::readDictionary(path + u"/Contents/Info.plist"_s)
        .value_or(QVariantMap())
        .value(u"CFBundleShortVersionString"_s)
        .toString();
}

// Answers the updater from plain fields and records its calls. Set feed and install before a check
// and read the lists and counters after it; they add up over all the checks of a test.
class RecordingDelegate final : public UpdaterDelegate {
public:
    std::optional<QString> configuredFeedURL() override { return feed; }
    void refreshLastCheckDate() override { ++cyclesEnded; }
    void prepareForRelaunch() override { ++relaunchesPrepared; }
    // The version is recorded before the answer is given, so an update that is put off shows up in
    // offered as well.
    bool shouldInstallUpdate(const QString& version) override {
        offered.append(version);
        return install;
    }
    // Version and reason are joined as "2.0.0: reason", which lets a test compare both in one
    // string.
    void cannotInstallUpdate(const QString& version, const QString& reason) override {
        blocked.append(version + u": "_s + reason);
    }

    QString feed;
    bool install = true;
    QStringList offered;
    QStringList blocked;
    int cyclesEnded = 0;
    int relaunchesPrepared = 0;
};

// A signed release served over https, and an installed build of version 1.0.0 that the updater may replace.
class BundleUpdaterTest : public ::testing::Test {
public:
    BundleUpdaterTest() : clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC)) {
        const QString keys = testsupport::makeFolder(home() + u"/keys"_s);
        // The script prints the public key as text; updates are verified with the decoded bytes.
        // The key file at the given path is what release() signs with.
        publicKey = *decodeUpdatePublicKey(QString::fromLatin1(runScript(u"update-keygen.sh"_s, {keys + u"/a.pem"_s})));
        otherKeyPath = keys + u"/b.pem"_s;
        // The public half of this second pair is dropped. A release signed with it is well formed
        // in every other way and fails just at the signature.
        runScript(u"update-keygen.sh"_s, {otherKeyPath});
        keyPath = keys + u"/a.pem"_s;
    }

    // Packs and signs a build of that version; returns the feed, which lies at /feed.json.
    QJsonObject release(const QString& version, const QString& key, const QString& folder = u"release"_s) {
        const QString app = home() + u'/' + folder + u"/Quorvel.app"_s;
        makeBundle(app, version, u"new.txt"_s);
        const QString out = home() + u'/' + folder + u"/out"_s;
        // The script is told the address under which the archive will be served, because the feed
        // it writes has to point there. The file names in the out folder and the paths served
        // below must agree with it.
        runScript(u"update-sign.sh"_s, {key, app, server.url(u"/files"_s).toString(), out});
        const QByteArray feed = testsupport::readFile(out + u"/feed.json"_s);
        // Kept for the tests, which compare the staged download with these bytes and take half
        // their number for a short transfer, a wrong length or a file size limit.
        archive = testsupport::readFile(out + u"/Quorvel-"_s + version + u".tar.gz"_s);
        server.serve(u"/files/Quorvel-"_s + version + u".tar.gz"_s, archive);
        server.serve(u"/feed.json"_s, feed);
        // A case that wants another feed address has to set it after release(), or this line
        // overwrites it.
        delegate.feed = server.url(u"/feed.json"_s).toString();
        // Handed back so that a case can change one member and serve the feed again.
        return QJsonDocument::fromJson(feed).object();
    }

    // The version in the bundle and currentVersion must be the same, as the updater is given both.
    // The updater refers to the fixture's delegate and its relaunch step captures the fixture, so
    // it must not outlive the test body that holds it.
    std::unique_ptr<BundleUpdater> makeUpdater() {
        makeBundle(installed, u"1.0.0"_s, u"old.txt"_s);
        return std::make_unique<BundleUpdater>(BundleUpdater::Setup{
            .delegate = delegate,
            .publicKey = publicKey,
            .currentVersion = u"1.0.0"_s,
            .bundlePath = installed,
            .defaults = defaults,
            .clock = clock,
            .timers = timers,
            .relaunch =
                [this](const QString& executable) {
                    // Read when the relaunch is tried, not when the updater is made, so a test may
                    // set relaunchFails after makeUpdater(). The time limit below is different: it
                    // has to be set before.
                    if (relaunchFails)
                        throw Error(ENOENT, u"The relaunch helper is missing."_s);
                    relaunched.append(executable);
                },
            .transferTimeoutMs = transferTimeoutMs,
        });
    }

    // Runs one check the user asked for; returns its error message.
    QString check(BundleUpdater& updater) {
        // The spy must exist before the check starts, because a refused address can end the cycle
        // inside checkForUpdates() and the signal would be missed.
        QSignalSpy finished(&updater, &Updater::cycleFinished);
        updater.checkForUpdates();
        // A feed address that is refused ends the cycle at once.
        if (finished.isEmpty()) {
            EXPECT_FALSE(updater.canCheckForUpdates());
            EXPECT_TRUE(finished.wait(60000));
        }
        // Holds after success, failure and refusal alike: a cycle that has ended must leave the
        // updater ready for the next one.
        EXPECT_TRUE(updater.canCheckForUpdates());
        // An empty string means a cycle without error, so a cycle that did not end in time needs a
        // text of its own.
        return finished.isEmpty() ? u"no end"_s : finished.first().first().toString();
    }

    void expectOldBuildIntact() {
        EXPECT_EQ(bundleVersion(installed), u"1.0.0"_s);
        EXPECT_TRUE(QFile::exists(installed + u"/Contents/Resources/old.txt"_s));
        EXPECT_FALSE(QFile::exists(installed + u"/Contents/Resources/new.txt"_s));
        // Hidden entries are listed too, because the staging folders beside the bundle have names
        // that begin with a dot. One left behind makes this comparison fail.
        EXPECT_EQ(QDir(home() + u"/Apps"_s).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{u"Quorvel.app"_s});
        EXPECT_TRUE(relaunched.isEmpty());
        EXPECT_EQ(delegate.relaunchesPrepared, 0);
    }

    HttpsTestServer server;
    FakeClock clock;
    FakeTimerScheduler timers;
    // The settings lie in a folder under the test home, where the last test reads the stored
    // choice back.
    PreferencesDomain defaults{u"com.quorvel.test"_s, home() + u"/Preferences"_s};
    RecordingDelegate delegate;
    QByteArray publicKey;
    QString keyPath;
    QString otherKeyPath;
    QByteArray archive;
    QString installed = home() + u"/Apps/Quorvel.app"_s;
    QStringList relaunched;
    bool relaunchFails = false;
    // One minute, in milliseconds. The loop over failed transfers sets it back before each case.
    int transferTimeoutMs = 60 * 1000;
};

TEST_F(BundleUpdaterTest, AFeedThatIsNotNewerDownloadsNothing) {
    // The feed names the version that is installed. Equal is not newer, so the cycle ends without
    // an error after the feed alone was fetched.
    release(u"1.0.0"_s, keyPath);
    const auto updater = makeUpdater();
    EXPECT_FALSE(updater->lastUpdateCheckDate().has_value());
    EXPECT_EQ(check(*updater), QString());
    EXPECT_EQ(server.requests(), QStringList{u"/feed.json"_s});
    expectOldBuildIntact();
    // The date comes from the clock that was handed in, so it can be compared exactly.
    EXPECT_EQ(updater->lastUpdateCheckDate(), clock.now());
    EXPECT_EQ(delegate.cyclesEnded, 1);
}

TEST_F(BundleUpdaterTest, ANewerSignedBuildReplacesTheBundleAndTheRelaunchIsAnnounced) {
    release(u"2.0.0"_s, keyPath);
    const auto updater = makeUpdater();
    QSignalSpy progress(updater.get(), &Updater::installDownloadProgress);
    QSignalSpy installing(updater.get(), &Updater::installStarted);
    // By the time the install starts, the download lies whole in a file beside the bundle.
    QByteArray staged;
    // The staging folder is gone once the cycle has ended, so its content has to be read while the
    // signal is being delivered.
    QObject::connect(updater.get(), &Updater::installStarted, [&] {
        const QFileInfoList folders =
            QDir(home() + u"/Apps"_s).entryInfoList({u".quorvel-update-*"_s}, QDir::Dirs | QDir::Hidden);
        // With no staging folder, or more than one, staged stays empty and the comparison with the
        // archive below fails.
        if (folders.size() == 1)
            staged = testsupport::readFile(folders.first().filePath() + u"/update.tar.gz"_s);
    });
    EXPECT_EQ(check(*updater), QString());
    EXPECT_EQ(staged, archive);
    EXPECT_EQ(server.requests(), (QStringList{u"/feed.json"_s, u"/files/Quorvel-2.0.0.tar.gz"_s}));
    // The download counts up to the length the feed announced, then the install starts.
    ASSERT_GE(progress.size(), 2);
    // A report holds the version, the bytes received and the total. For an archive of 5000 bytes
    // the first is (2.0.0, 0, 5000) and the last (2.0.0, 5000, 5000).
    EXPECT_EQ(progress.first(), (QList<QVariant>{u"2.0.0"_s, qint64(0), qint64(archive.size())}));
    EXPECT_EQ(progress.last(), (QList<QVariant>{u"2.0.0"_s, qint64(archive.size()), qint64(archive.size())}));
    EXPECT_EQ(installing.size(), 1);
    EXPECT_EQ(bundleVersion(installed), u"2.0.0"_s);
    EXPECT_TRUE(QFile::exists(installed + u"/Contents/Resources/new.txt"_s));
    EXPECT_FALSE(QFile::exists(installed + u"/Contents/Resources/old.txt"_s));
    // The executable bit has to survive packing and unpacking, or the new build could not be
    // started.
    EXPECT_TRUE(QFileInfo(installed + u"/Contents/MacOS/quorvel"_s).isExecutable());
    // The old build and the unpacked archive are gone.
    EXPECT_EQ(QDir(home() + u"/Apps"_s).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"Quorvel.app"_s});
    // The path lies in the installed bundle, not in the staging folder, which no longer exists by
    // then.
    EXPECT_EQ(relaunched, QStringList{installed + u"/Contents/MacOS/quorvel"_s});
    EXPECT_EQ(delegate.relaunchesPrepared, 1);
    EXPECT_EQ(delegate.offered, QStringList{u"2.0.0"_s});
}

// The build is swapped in before the reopening is arranged; when that fails, the user is told, and the app is not
// quit into nothing.
TEST_F(BundleUpdaterTest, AnInstalledUpdateThatCannotRelaunchSaysSoAndKeepsTheAppRunning) {
    release(u"2.0.0"_s, keyPath);
    const auto updater = makeUpdater();
    relaunchFails = true;
    QSignalSpy inPlace(updater.get(), &Updater::installed);
    const QString error = check(*updater);
    EXPECT_EQ(inPlace.size(), 1);
    // value(0) gives an empty list when no signal came, so the test fails here without reading
    // past the end.
    EXPECT_EQ(inPlace.value(0), QList<QVariant>{u"2.0.0"_s});
    // Told as what it is, an installed version that the user opens by hand.
    EXPECT_TRUE(error.startsWith(u"Quorvel 2.0.0 is installed, but it cannot open again by itself"_s))
        << error.toStdString();
    EXPECT_TRUE(error.contains(u"The relaunch helper is missing."_s)) << error.toStdString();
    EXPECT_TRUE(error.contains(u"Quit Quorvel and open it again"_s)) << error.toStdString();
    EXPECT_EQ(bundleVersion(installed), u"2.0.0"_s);
    // The manager answers prepareForRelaunch() by arranging to quit the app. It must therefore not
    // be called when nothing will open the app again.
    EXPECT_EQ(delegate.relaunchesPrepared, 0);
}

TEST_F(BundleUpdaterTest, AnUpdateTheUserPutsOffIsNeitherDownloadedNorInstalled) {
    release(u"2.0.0"_s, keyPath);
    delegate.install = false;
    const auto updater = makeUpdater();
    // Putting an update off is no error: the cycle ends with an empty message, and the feed is the
    // one thing fetched.
    EXPECT_EQ(check(*updater), QString());
    EXPECT_EQ(delegate.offered, QStringList{u"2.0.0"_s});
    EXPECT_EQ(server.requests(), QStringList{u"/feed.json"_s});
    expectOldBuildIntact();
    // Asked again at the next check.
    EXPECT_EQ(check(*updater), QString());
    EXPECT_EQ(delegate.offered, (QStringList{u"2.0.0"_s, u"2.0.0"_s}));
}

// The scheduled check runs while the app is in the background, where a menu-bar app spends its time: the update is
// offered there too, and installed when the user agrees.
TEST_F(BundleUpdaterTest, AScheduledCheckOffersTheUpdateAndInstallsItWhenTheUserAgrees) {
    release(u"2.0.0"_s, keyPath);
    const auto updater = makeUpdater();
    updater->setAutomaticallyChecksForUpdates(true);
    QSignalSpy finished(updater.get(), &Updater::cycleFinished);
    // Firing the timer takes the place of waiting for it. The transfers that follow are real and
    // need the event loop, which the wait below runs.
    ASSERT_TRUE(timers.fireLatest());
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(finished.first().first().toString(), QString());
    EXPECT_EQ(delegate.offered, QStringList{u"2.0.0"_s});
    EXPECT_EQ(bundleVersion(installed), u"2.0.0"_s);
    EXPECT_EQ(relaunched, QStringList{installed + u"/Contents/MacOS/quorvel"_s});
    EXPECT_EQ(delegate.relaunchesPrepared, 1);
}

TEST_F(BundleUpdaterTest, RefusedUpdatesInstallNothingAndLeaveTheRunningBuildWhole) {
    struct Case {
        const char* name;
        std::function<void(BundleUpdaterTest&)> arrange;
        // A fragment that the message must contain; the exact wording is left open here. The
        // requests are those of this case alone, in order.
        QString error;
        QStringList requests;
    };
    const std::vector<Case> cases{
        {"signed with another key",
         [](BundleUpdaterTest& t) { t.release(u"2.0.0"_s, t.otherKeyPath); },
         u"signature is not valid"_s,
         {u"/feed.json"_s, u"/files/Quorvel-2.0.0.tar.gz"_s}},
        {"plain http feed",
         [](BundleUpdaterTest& t) {
             // release() comes first because it sets an https address, which the next line
             // replaces. No request is expected: the address is refused before anything is sent.
             t.release(u"2.0.0"_s, t.keyPath);
             t.delegate.feed = t.server.url(u"/feed.json"_s, u"http"_s).toString();
         },
         u"https"_s,
         {}},
        {"truncated download",
         [](BundleUpdaterTest& t) {
             t.release(u"2.0.0"_s, t.keyPath);
             t.server.serve(u"/files/Quorvel-2.0.0.tar.gz"_s, t.archive, t.archive.size() / 2);
         },
         u"download"_s,
         {u"/feed.json"_s, u"/files/Quorvel-2.0.0.tar.gz"_s}},
        {"archive of another version than the feed says",
         [](BundleUpdaterTest& t) {
             QJsonObject feed = t.release(u"1.5.0"_s, t.keyPath);
             // The archive is unchanged, so its signature still holds, and 3.0.0 counts as newer
             // than 1.0.0. The mismatch with the 1.5.0 inside can show only after the download,
             // which is why both requests are expected.
             feed[u"version"_s] = u"3.0.0"_s;
             t.server.serve(u"/feed.json"_s, QJsonDocument(feed).toJson());
         },
         u"not the version"_s,
         {u"/feed.json"_s, u"/files/Quorvel-1.5.0.tar.gz"_s}},
        {"feed that is not one",
         [](BundleUpdaterTest& t) {
             t.server.serve(u"/feed.json"_s, "<html>moved</html>");
             t.delegate.feed = t.server.url(u"/feed.json"_s).toString();
         },
         u"not valid"_s,
         {u"/feed.json"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's list runs on through the loop. After a first case with two requests, the
        // second case looks at the list from index 2.
        const int requestsBefore = int(server.requests().size());
        c.arrange(*this);
        const auto updater = makeUpdater();
        const QString error = check(*updater);
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
        EXPECT_EQ(server.requests().mid(requestsBefore), c.requests);
        expectOldBuildIntact();
        // The next case then starts from a bundle written anew and cannot pass on files this one
        // left.
        QDir(installed).removeRecursively();
    }
}

// Asking would be for nothing: the download would fail at the end, after the user had agreed and waited.
TEST_F(BundleUpdaterTest, AnUpdateThatCannotBeInstalledHereIsNotOfferedAndNothingIsDownloaded) {
    release(u"2.0.0"_s, keyPath);
    const auto updater = makeUpdater();
    const QString folder = home() + u"/Apps"_s;
    // 0555 still lets the folder be read and entered, but nothing can be created in it, and an
    // update needs a staging folder there.
    files::setMode(folder, 0555);
    // The superuser may write whatever the mode says, so the check has to run without those
    // rights. Its findings come back as bytes, hence the error and the blocked updates are joined
    // with a bar.
    const QByteArray seen = testsupport::unprivilegedValue([&] {
        const QString error = check(*updater);
        EXPECT_TRUE(delegate.offered.isEmpty()) << "the install question was asked";
        EXPECT_EQ(server.requests(), QStringList{u"/feed.json"_s});
        return (error + u'|' + delegate.blocked.join(u'|')).toUtf8();
    });
    // Removing what lies in a folder needs write permission on it, so the mode goes back before
    // the test ends.
    files::setMode(folder, 0755);
    const QString reason = u"Quorvel cannot update itself in %1: the folder is not writable."_s.arg(folder);
    // The same reason arrives twice: as the error of the cycle, and at the delegate behind the
    // version.
    EXPECT_EQ(QString::fromUtf8(seen), reason + u"|2.0.0: "_s + reason);
    expectOldBuildIntact();
}

TEST_F(BundleUpdaterTest, StagingFoldersThatInterruptedInstallsLeftAreRemovedBeforeTheNextInstall) {
    release(u"2.0.0"_s, keyPath);
    const auto updater = makeUpdater();
    const QString apps = home() + u"/Apps"_s;
    // One leftover stopped after unpacking, the other during the download. Both are written after
    // the updater was made, so it is the check that has to remove them.
    testsupport::writeFile(apps + u"/.quorvel-update-k1LLed/unpacked/Quorvel.app/Contents/Resources/big.bin"_s,
                           QByteArray(64 * 1024, 'x'));
    testsupport::writeFile(apps + u"/.quorvel-update-Ab12Cd/update.tar.gz"_s, "partial");
    // What else lies beside the bundle is the user's.
    testsupport::writeFile(apps + u"/Notes/keep.txt"_s, "mine");
    EXPECT_EQ(check(*updater), QString());
    EXPECT_EQ(bundleVersion(installed), u"2.0.0"_s);
    EXPECT_EQ(QDir(apps).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{u"Notes"_s, u"Quorvel.app"_s}));
}

// Each way a transfer goes wrong says what happened, not how the transfer was ended.
TEST_F(BundleUpdaterTest, FailedTransfersSayWhatWentWrong) {
    struct Case {
        const char* name;
        std::function<void(BundleUpdaterTest&)> arrange;
        QString error;
        // Run where no file may grow past half the archive, as on a full disk.
        bool smallFileLimit = false;
    };
    const std::vector<Case> cases{
        {"feed that never answers",
         [](BundleUpdaterTest& t) {
             t.release(u"2.0.0"_s, t.keyPath);
             t.server.hang(u"/feed.json"_s);
             // One second, so that the case does not wait a full minute for a feed that does not
             // come.
             t.transferTimeoutMs = 1000;
         },
         u"The update feed could not be loaded: the server did not answer in time (timed out)."_s},
        {"feed of 100 KB",
         [](BundleUpdaterTest& t) {
             t.release(u"2.0.0"_s, t.keyPath);
             // 102400 blanks are not JSON either. The expected message is about the size, so the
             // size has to be what refuses them.
             t.server.serve(u"/feed.json"_s, QByteArray(100 * 1024, ' '));
         },
         u"The update feed could not be loaded: it is too large to be one."_s},
        {"archive longer than the feed says",
         [](BundleUpdaterTest& t) {
             QJsonObject feed = t.release(u"2.0.0"_s, t.keyPath);
             // Half the real length under a signature that still fits: only the count of bytes
             // received can reveal the excess.
             feed[u"length"_s] = t.archive.size() / 2;
             t.server.serve(u"/feed.json"_s, QJsonDocument(feed).toJson());
         },
         u"The update could not be downloaded: it is larger than the feed announced."_s},
        {"archive that cannot be written", [](BundleUpdaterTest& t) { t.release(u"2.0.0"_s, t.keyPath); },
         u"The update could not be saved (File too large)."_s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by the cases, and the first one leaves a limit of one second
        // behind.
        transferTimeoutMs = 60 * 1000;
        c.arrange(*this);
        const auto updater = makeUpdater();
        std::optional<testsupport::FileSizeLimit> limit;
        // Set after arrange() and makeUpdater(), which have to write the archive and the bundle
        // whole. The download then fails partway, when its file reaches half the archive.
        if (c.smallFileLimit)
            limit.emplace(rlim_t(archive.size() / 2));
        const QString error = check(*updater);
        // Lifted before the results are checked, so that the limit covers the check and nothing
        // after it.
        limit.reset();
        EXPECT_EQ(error, c.error) << error.toStdString();
        expectOldBuildIntact();
    }
}

TEST_F(BundleUpdaterTest, AutomaticChecksFollowTheSettingAndRunDaily) {
    release(u"1.0.0"_s, keyPath);
    const auto updater = makeUpdater();
    QSignalSpy setting(updater.get(), &Updater::automaticallyChecksForUpdatesChanged);
    EXPECT_FALSE(updater->automaticallyChecksForUpdates());
    // Automatic checks are off until they are turned on, and until then no timer is armed.
    EXPECT_EQ(timers.pending(), 0);

    updater->setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(updater->automaticallyChecksForUpdates());
    EXPECT_EQ(setting.size(), 1);
    ASSERT_EQ(timers.pending(), 1);
    // The first check comes 60 seconds after the setting is turned on, not a whole interval later.
    EXPECT_EQ(timers.intervals().last(), 60.0);

    QSignalSpy finished(updater.get(), &Updater::cycleFinished);
    ASSERT_TRUE(timers.fireLatest());
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(server.requests(), QStringList{u"/feed.json"_s});
    // The timer that fired is used up; by the end of the cycle the next one must be armed, now
    // with the regular interval.
    ASSERT_EQ(timers.pending(), 1);
    EXPECT_EQ(timers.intervals().last(), BundleUpdater::checkIntervalSeconds);

    updater->setAutomaticallyChecksForUpdates(false);
    // Turning the setting off also cancels the timer that is already armed, and the choice is
    // stored in the preferences.
    EXPECT_EQ(timers.pending(), 0);
    EXPECT_FALSE(defaults.boolValue(u"updates.automaticChecks"_s));
}

} // namespace
} // namespace quorvel
