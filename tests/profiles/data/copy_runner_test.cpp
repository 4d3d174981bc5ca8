/*
 * Runs real copies in a temporary home and checks what the runner reports: the title and figures
 * in the progress object, the outcome handed to a callback, and which profiles count as in use.
 * Where a test must look at a copy in flight, a gated item copy does the work and then blocks
 * until the test releases the gate, one permit for each copied pair. Waiting runs the event loop,
 * so the callback can arrive meanwhile. Gated tests keep to one order: start, inspect, release,
 * wait for the outcome, then check the final state.
 */
#include "platform/file_ops.h"
#include "profiles/data/copy_progress.h"
#include "profiles/data/copy_runner.h"

#include "data_fixture.h"
#include "disk_layouts.h"
#include "hang_deadline.h"
#include "test_home.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;

namespace {

// Spreads twenty files over four folders by i % 4, each a byte longer than the one before: file 19
// lands in folder-3 with 9019 bytes. Together they hold 180190 bytes.
QString makeTree(const QString& root) {
    for (int i = 0; i < 20; ++i)
        testsupport::writeFile(root + u"/folder-%1/file"_s.arg(i % 4) + QString::number(i), QByteArray(9000 + i, 'x'));
    // Nothing named host-1 exists beside the link, so the tree also holds a dangling link that a
    // copy must get past without failing.
    testsupport::makeLink(u"host-1"_s, root + u"/SingletonLock"_s);
    return root;
}

// Keeps what a run reported. The outcome stays empty until the callback has run, which is how a
// test tells a running copy from a finished one.
struct RunOutcome {
    std::optional<CopyOutcome> outcome;
    // The callback writes through this, so the object must stay where it is until the run has
    // ended.
    CopyRunner::Finished finished() {
        return [this](const CopyOutcome& o) { outcome = o; };
    }
    // Gives false after 60 seconds without an outcome; callers assert on it before they read the
    // optional.
    bool wait() {
        return QTest::qWaitFor([this] { return outcome.has_value(); }, 60000);
    }
};

TEST(CopyRunner, ProgressReachesItsTotalWhileTheTitleIsShownAndTheTitleClearsAtTheEnd) {
    CopyProgress progress;
    // Declared before the runner and so destroyed after it, because the copy function the runner
    // holds points back into this object.
    testsupport::GatedCopy gated;
    CopyRunner runner(progress, gated.copy());
    const QString source = makeTree(home() + u"/source"_s);
    const QString destination = home() + u"/destination"_s;

    RunOutcome run;
    runner.copyWithProgress(u"Copying “Work”"_s, {{source, destination}}, run.finished());
    // No event loop has run since the call, so the title must be set before copyWithProgress
    // returns.
    EXPECT_EQ(progress.title(), u"Copying “Work”"_s);
    // Before anything is measured, done and total are both 0 and would compare equal; the first
    // condition keeps the wait from ending there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress.total() > 0 && progress.done() == progress.total(); },
                                quorvel::testsupport::hangDeadlineMs));
    EXPECT_GE(progress.total(), 20 * 9000);
    EXPECT_EQ(progress.fraction(), 1.0);
    EXPECT_EQ(progress.title(), u"Copying “Work”"_s);
    // Full progress is not the end of the run: the item copy is still blocked at the gate, so no
    // outcome may have arrived.
    EXPECT_FALSE(run.outcome);

    gated.gate.release();
    ASSERT_TRUE(run.wait());
    EXPECT_FALSE(run.outcome->error);
    EXPECT_EQ(progress.title(), QString());
    EXPECT_EQ(testsupport::readFile(destination + u"/folder-3/file19"_s), QByteArray(9019, 'x'));
}

// Space set aside but not written yet counts in the total just as it must count in what has arrived.
TEST(CopyRunner, ProgressReachesTheWholeForPreallocatedSparseAndWrittenFiles) {
    CopyProgress progress;
    testsupport::GatedCopy gated;
    CopyRunner runner(progress, gated.copy());
    const QString source = home() + u"/source"_s;
    for (const testsupport::LayoutCase& c : testsupport::allDiskLayouts()) {
        // Skipping leaves the test here, before a copy is started, so no task is left waiting at
        // the gate.
        if (!testsupport::writeWithLayout(source + u'/' + QString::fromLatin1(c.what), c.layout) &&
            c.layout == testsupport::DiskLayout::preallocated)
            GTEST_SKIP() << "the file system cannot set space aside";
    }

    RunOutcome run;
    runner.copyWithProgress(u"Copying “Work”"_s, {{source, home() + u"/destination"_s}}, run.finished());
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress.total() > 0 && progress.done() == progress.total(); },
                                quorvel::testsupport::hangDeadlineMs))
        << progress.done() << " of " << progress.total();
    EXPECT_GE(progress.total(), 2 * 1024 * 1024);
    EXPECT_EQ(progress.fraction(), 1.0);
    gated.gate.release();
    ASSERT_TRUE(run.wait());
    EXPECT_FALSE(run.outcome->error);
}

// Missing sources are no error: the run still ends through the callback with an empty error, and
// no destination is created.
TEST(CopyRunner, PairsWhoseSourcesAreMissingAreSkippedAndNothingIsMeasured) {
    CopyProgress progress;
    CopyRunner runner(progress);
    QSignalSpy titles(&progress, &CopyProgress::titleChanged);
    RunOutcome run;
    runner.copyWithProgress(
        u"Copying “Gone”"_s,
        {{home() + u"/missing-a"_s, home() + u"/a"_s}, {home() + u"/missing-b"_s, home() + u"/b"_s}}, run.finished());
    ASSERT_TRUE(run.wait());
    EXPECT_FALSE(run.outcome->error);
    // The title is set once and cleared once, even though there was nothing to copy.
    EXPECT_EQ(titles.count(), 2);
    EXPECT_EQ(progress.title(), QString());
    EXPECT_EQ(progress.total(), 0);
    EXPECT_EQ(progress.fraction(), std::nullopt);
    // Not following links makes a dangling link at the destination count as present too.
    EXPECT_FALSE(files::exists(home() + u"/a"_s, files::Links::DoNotFollow));
}

TEST(CopyRunner, AnExistingDestinationEndsTheRunWithItsErrorAndIsLeftAlone) {
    CopyProgress progress;
    CopyRunner runner(progress);
    const QString first = makeTree(home() + u"/first"_s);
    const QString second = makeTree(home() + u"/second"_s);
    testsupport::writeFile(home() + u"/taken/mine"_s, "mine");

    RunOutcome run;
    // The order of the pairs matters: the first can be copied, and the second meets a folder that
    // is already there.
    runner.copyWithProgress(u"Copying “Two”"_s, {{first, home() + u"/copy"_s}, {second, home() + u"/taken"_s}},
                            run.finished());
    ASSERT_TRUE(run.wait());
    ASSERT_TRUE(run.outcome->error);
    EXPECT_TRUE(run.outcome->error->message().startsWith(home() + u"/taken: "_s))
        << run.outcome->error->message().toStdString();
    EXPECT_EQ(progress.title(), QString());
    // What was copied before the failing pair stays in place; an error does not undo the earlier
    // pairs.
    EXPECT_EQ(testsupport::readFile(home() + u"/copy/folder-0/file0"_s), QByteArray(9000, 'x'));
    EXPECT_EQ(testsupport::readFile(home() + u"/taken/mine"_s), "mine");
    // The source tree has a folder-0, so finding it here would mean the copy had been merged into
    // the existing folder.
    EXPECT_FALSE(files::exists(home() + u"/taken/folder-0"_s));
}

TEST(CopyRunner, ASecondCopyWhileOneRunsIsRefusedAndTheFirstGoesOn) {
    CopyProgress progress;
    testsupport::GatedCopy gated;
    CopyRunner runner(progress, gated.copy());
    const QString source = makeTree(home() + u"/source"_s);

    RunOutcome first;
    runner.copyWithProgress(u"Copying “One”"_s, {{source, home() + u"/one"_s}}, first.finished());
    // The same refusal comes in two forms: this call throws it, while a second run hands it to its
    // own callback as an outcome.
    EXPECT_THROW(runner.refuseWhileCopying(), Error);
    RunOutcome second;
    runner.mergeWithProgress(u"Copying sessions from “Two”"_s, {{source, home() + u"/two"_s}}, second.finished());
    // The second run must end while the first is still held at the gate, so a refusal may not wait
    // for the running copy.
    ASSERT_TRUE(second.wait());
    ASSERT_TRUE(second.outcome->error);
    EXPECT_EQ(second.outcome->error->code(), anotherCopyRunsCode);
    EXPECT_EQ(second.outcome->error->message(), u"Another copy is still running."_s);
    // A refused run leaves the progress object to the first one, whose title is still showing.
    EXPECT_EQ(progress.title(), u"Copying “One”"_s);
    EXPECT_FALSE(files::exists(home() + u"/two"_s));

    gated.gate.release();
    ASSERT_TRUE(first.wait());
    EXPECT_FALSE(first.outcome->error);
    EXPECT_EQ(progress.title(), QString());
    EXPECT_NO_THROW(runner.refuseWhileCopying());
}

// A profile is in use when one of its folders holds a path of the running copy, or is such a path
// itself. Sources and destinations count alike.
TEST(CopyRunner, AProfileIsInUseWhileTheCopyReadsOrWritesItsFoldersOrWhatTheyHold) {
    CopyProgress progress;
    testsupport::GatedCopy gated;
    CopyRunner runner(progress, gated.copy());
    const Profile source = testsupport::profileIn(u"Source"_s);
    const Profile target = testsupport::profileIn(u"Target"_s);
    const Profile whole = testsupport::profileIn(u"Whole"_s);
    makeTree(source.codeDir + u"/projects"_s);
    makeTree(whole.desktopDir);
    Profile sameNamePrefix = testsupport::profileIn(u"Other"_s);
    // Gives Source/code-old beside Source/code: the names start alike, but neither folder lies
    // inside the other.
    sameNamePrefix.codeDir = source.codeDir + u"-old"_s;
    Profile containing = testsupport::profileIn(u"Containing"_s);
    // Here the profile's folder is the parent: Target holds Target/code/projects, which the copy
    // writes.
    containing.desktopDir = home() + u"/Target"_s;

    RunOutcome run;
    // profileIn creates nothing on disk, so the parent of the first destination is made here.
    ASSERT_NO_THROW(files::createFolders(target.codeDir));
    runner.copyWithProgress(u"Copying “Source”"_s,
                            {{source.codeDir + u"/projects"_s, target.codeDir + u"/projects"_s},
                             {whole.desktopDir, home() + u"/copy-of-whole"_s}},
                            run.finished());
    struct Case {
        const char* what;
        Profile profile;
        bool inUse;
    };
    const QList<Case> cases{
        {"read from inside its Code folder", source, true},
        {"written inside its Code folder", target, true},
        {"its Desktop folder is read whole", whole, true},
        {"a folder holding a destination", containing, true},
        {"a sibling whose name starts alike", sameNamePrefix, false},
        {"untouched", testsupport::profileIn(u"Elsewhere"_s), false},
    };
    // Both pairs count from the start of the run, whether or not their turn has come.
    for (const Case& c : cases)
        EXPECT_EQ(runner.isUsing(c.profile), c.inUse) << c.what;

    // Each of the two pairs takes one permit after copying; with a single permit the second would
    // stay blocked and the wait would time out.
    gated.gate.release(2);
    ASSERT_TRUE(run.wait());
    for (const Case& c : cases)
        EXPECT_FALSE(runner.isUsing(c.profile)) << c.what << " after the copy";
}

// A source removed while it is read, say by a deletion on the main thread: entries removed before the copy reached
// them are simply missing from the copy, which must not count as done.
TEST(CopyRunner, ACopyWhoseSourceIsRemovedMeanwhileFails) {
    CopyProgress progress;
    testsupport::GatedCopy gated;
    CopyRunner runner(progress, gated.copy());
    const QString source = makeTree(home() + u"/Claude"_s);
    const QString destination = home() + u"/copy"_s;

    RunOutcome run;
    runner.copyWithProgress(u"Copying “Claude”"_s, {{source, destination}}, run.finished());
    // The copy has read everything and waits at the gate.
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress.total() > 0 && progress.done() == progress.total(); },
                                quorvel::testsupport::hangDeadlineMs));
    // The removal comes after the bytes have arrived, so a copy that looks complete by its figures
    // must still end with an error.
    files::removeItem(source);
    gated.gate.release();
    ASSERT_TRUE(run.wait());

    ASSERT_TRUE(run.outcome->error);
    EXPECT_EQ(run.outcome->error->message(),
              source + u": It was removed while it was being copied, so the copy is incomplete."_s);
    EXPECT_EQ(progress.title(), QString());
}

} // namespace
