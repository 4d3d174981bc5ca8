/*
 * Runs one copy or merge at a time in the background and reports its outcome through a callback.
 * Both public operations wrap their work in a step and hand it to run, which claims the shared
 * progress object, remembers the pairs for isUsing and starts a monitor that measures folder sizes
 * beside the copy. The step's exceptions become an error in the outcome. CopyProgress is the lock
 * as well as the display: a copy counts as running while its title is set, so titles must not be
 * empty.
 */
#include "profiles/data/copy_runner.h"

#include "platform/background.h"
#include "platform/data_copy.h"
#include "platform/file_ops.h"
#include "profiles/data/copy_progress.h"
#include "profiles/data/folder_sizes.h"
#include "profiles/data/merge_copy.h"
#include "profiles/profile.h"

#include <QStringList>
#include <QTimer>

#include <chrono>
#include <memory>

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Publishes how much has arrived: once the sources are measured, it measures the destinations, publishes both
// figures and pauses 600 ms, over and over until it is destroyed. Progress is measured from outside so that the
// copy itself runs at full speed; destroying the monitor drops a measurement still under way.
class CopyMonitor final : public QObject {
public:
    CopyMonitor(CopyProgress& progress, const QStringList& sources, QStringList destinations)
        : m_progress(progress), m_destinations(std::move(destinations)) {
        m_pause.setSingleShot(true);
        m_pause.setInterval(600ms);
        connect(&m_pause, &QTimer::timeout, this, &CopyMonitor::measure);
        runInBackground(
            this, [sources] { return allocatedSize(sources); },
            [this](qint64 total) {
                // Kept here and not published yet, so the card shows no fraction until the
                // destinations have been measured too.
                m_total = total;
                measure();
            });
    }

private:
    void measure() {
        runInBackground(
            this, [destinations = m_destinations] { return allocatedSize(destinations); },
            [this](qint64 done) {
                // Done goes before total: while the total is still 0 there is no fraction, so the
                // first one shown rests on both figures.
                m_progress.setDone(done);
                m_progress.setTotal(m_total);
                // Started only once a measurement has come back, so two never overlap however long
                // a large folder takes.
                m_pause.start();
            });
    }

    CopyProgress& m_progress;
    QStringList m_destinations;
    qint64 m_total = 0;
    QTimer m_pause;
};

Error anotherCopyRuns() {
    return Error(anotherCopyRunsCode, u"Another copy is still running."_s);
}

} // namespace

CopyRunner& CopyRunner::shared() {
    static CopyRunner runner(CopyProgress::shared());
    return runner;
}

CopyRunner::CopyRunner(CopyProgress& progress, ItemCopy copyItem)
    : m_progress(progress),
      m_copyItem(copyItem ? std::move(copyItem) : [](const QString& source, const QString& destination) {
          files::copyDataItem(source, destination);
      }) {}

void CopyRunner::refuseWhileCopying() const {
    if (m_progress.isCopying())
        throw anotherCopyRuns();
}

bool CopyRunner::isUsing(const Profile& profile) const {
    // Checks both directions: copying "/a/b/c" touches a profile kept in "/a/b", and copying "/a"
    // touches it as well.
    const auto overlaps = [](const QString& item, const QString& folder) {
        return files::folderKey(item) == files::folderKey(folder) || files::liesInside(item, folder) ||
               files::liesInside(folder, item);
    };
    for (const CopyPair& pair : m_running) {
        for (const QString& folder : {profile.desktopDir, profile.codeDir}) {
            // A profile may lack one of the two folders; an empty path is skipped and not
            // compared.
            if (!folder.isEmpty() && (overlaps(pair.source, folder) || overlaps(pair.destination, folder)))
                return true;
        }
    }
    return false;
}

void CopyRunner::copyWithProgress(const QString& title, const QList<CopyPair>& pairs, Finished finished,
                                  std::function<void()> finishCopies) {
    // Filled by the background task, read once it has ended.
    auto copied = std::make_shared<QStringList>();
    run(
        title, pairs,
        [pairs, copied, copyItem = m_copyItem, finishCopies = std::move(finishCopies)] {
            for (const CopyPair& pair : pairs) {
                // A missing source is no error. Its destination is left out of the copied list.
                if (!files::exists(pair.source))
                    continue;
                copyItem(pair.source, pair.destination);
                // Noted after the item is complete and outside the returned outcome, which is lost
                // when a later pair throws. If the third of three pairs fails, the first two
                // destinations are still reported.
                copied->append(pair.destination);
            }
            // Runs only after every pair went through without throwing; if it throws itself, the
            // outcome carries that error beside the full copied list.
            if (finishCopies)
                finishCopies();
            return CopyOutcome{};
        },
        [pairs, copied, finished = std::move(finished)](CopyOutcome outcome) {
            outcome.copied = *copied;
            // Entries removed from a folder while it is read are simply not listed, so such a copy ends without an
            // error but incomplete. Looked at on the main thread, once a removal that ran there has finished.
            for (const CopyPair& pair : pairs) {
                // An error already set is kept, so a failure of the copy itself, or the first
                // vanished source, is the one reported.
                if (!outcome.error && files::exists(pair.destination, files::Links::DoNotFollow) &&
                    !files::exists(pair.source))
                    outcome.error = FileError(pair.source, u"It was removed while it was being copied, so the copy "
                                                           u"is incomplete."_s);
            }
            finished(outcome);
        });
}

void CopyRunner::mergeWithProgress(const QString& title, const QList<CopyPair>& pairs, Finished finished) {
    run(
        title, pairs,
        [pairs] {
            CopyOutcome outcome;
            // The count adds up over the pairs. If one throws, run builds a new outcome from the
            // error alone, without the files counted so far.
            for (const CopyPair& pair : pairs)
                outcome.files += mergeCopy(pair.source, pair.destination);
            return outcome;
        },
        std::move(finished));
}

void CopyRunner::run(const QString& title, const QList<CopyPair>& pairs, std::function<CopyOutcome()> step,
                     Finished finished) {
    if (m_progress.isCopying()) {
        // Delivered through the event loop, so the caller's callback does not run before this call
        // has returned, just as with a copy that starts.
        QTimer::singleShot(0, &m_progress, [finished] { finished({.error = anotherCopyRuns()}); });
        return;
    }
    // From here on isCopying is true and further runs are refused until finish clears the title.
    m_progress.start(title);
    m_running = pairs;
    QStringList sources;
    QStringList destinations;
    for (const CopyPair& pair : pairs) {
        sources.append(pair.source);
        destinations.append(pair.destination);
    }
    // Once this function returns, the completion callback below is what keeps the monitor alive.
    auto monitor = std::make_shared<CopyMonitor>(m_progress, sources, destinations);
    runInBackground(
        &m_progress,
        [step = std::move(step)]() -> CopyOutcome {
            // Turns exceptions into a result for the callback. An Error keeps its own code and
            // text; other standard exceptions get code 0.
            try {
                return step();
            } catch (const Error& error) {
                return {.error = error};
            } catch (const std::exception& error) {
                return {.error = Error(0, QString::fromLocal8Bit(error.what()))};
            }
        },
        [this, monitor, finished = std::move(finished)](const CopyOutcome& outcome) mutable {
            // The monitor goes first, so no late measurement is published after the end. The
            // callback runs while the pairs and title are still set: isUsing still covers these
            // folders, and a copy started from inside it is refused.
            monitor.reset();
            finished(outcome);
            m_running.clear();
            m_progress.finish();
        });
}

} // namespace quorvel
