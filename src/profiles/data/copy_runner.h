#pragma once

#include "platform/error.h"

#include <QList>
#include <QStringList>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class CopyProgress;
struct Profile;

// One item to copy: the source and the destination name the item itself (a folder or a file), not its parent.
struct CopyPair {
    QString source;
    QString destination;
};

// How a copy run ended: the files the merging copy added (0 for whole-item copies), or the error that ended it.
struct CopyOutcome {
    int files = 0;
    std::optional<Error> error;
    // Whole-item copies: the destinations copied whole before the run ended. Whatever stands at another destination
    // was not made by the run (a failed copy removes what it made).
    QStringList copied{};
};

// The error code of a copy refused because another one runs.
inline constexpr int anotherCopyRunsCode = 4;

// Runs the one long copy that may run at a time. The copy works in the background while its sources are measured
// beside it and a monitor measures the destinations every 600 ms; the figures go to the progress object, which
// shows the run's title until the copy has ended, well or not, and its outcome has been handed back on the main
// thread: an operation that builds on the copy (adding the profile it makes) does so while the run still counts as
// busy, so a quit, an open or another copy never slips in between.
class CopyRunner final {
public:
    // Copies one item, failing when the destination exists; the platform's copy, or a test's stand-in.
    using ItemCopy = std::function<void(const QString& source, const QString& destination)>;
    using Finished = std::function<void(const CopyOutcome&)>;

    // The app's runner over the shared progress object.
    static CopyRunner& shared();

    explicit CopyRunner(CopyProgress& progress, ItemCopy copyItem = {});
    CopyRunner(const CopyRunner&) = delete;
    CopyRunner& operator=(const CopyRunner&) = delete;

    CopyProgress& progress() const { return m_progress; }

    // Whole-item copies of the pairs in order; a pair whose source is missing is skipped. The first failure ends
    // the run with its error; what was copied before it stays. A copy never merges into or replaces a destination.
    // Once every pair is copied, finishCopies runs in the same background task: work on the copies (rewriting
    // paths inside them) that belongs to the run; an error it throws ends the run like a failed copy.
    void copyWithProgress(const QString& title, const QList<CopyPair>& pairs, Finished finished,
                          std::function<void()> finishCopies = {});

    // Merging copies (see mergeCopy) of every pair; the outcome counts the files added.
    void mergeWithProgress(const QString& title, const QList<CopyPair>& pairs, Finished finished);

    // Throws while a copy runs, so an operation can refuse before it changes anything.
    void refuseWhileCopying() const;

    // Whether the running copy reads or writes either folder of the profile, or something inside one: such a
    // profile must not be opened until the copy has finished.
    bool isUsing(const Profile& profile) const;

private:
    void run(const QString& title, const QList<CopyPair>& pairs, std::function<CopyOutcome()> step, Finished finished);

    CopyProgress& m_progress;
    ItemCopy m_copyItem;
    // The running copy's pairs; empty while none runs.
    QList<CopyPair> m_running;
};

} // namespace quorvel
