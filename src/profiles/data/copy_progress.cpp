/*
 * Holds the title and byte figures of the running copy and signals a property only when its value
 * really changes. The title doubles as the running flag: start sets it and finish empties it.
 */
#include "profiles/data/copy_progress.h"

#include <algorithm>

namespace quorvel {

CopyProgress& CopyProgress::shared() {
    static CopyProgress progress;
    return progress;
}

CopyProgress::CopyProgress(QObject* parent) : QObject(parent) {}

std::optional<double> CopyProgress::fraction() const {
    // Also rules out a division by zero. With 50 of 200 bytes the result is 0.25; 210 of 200 is
    // capped at 1.
    if (m_total < 1)
        return std::nullopt;
    return std::min(1.0, double(m_done) / double(m_total));
}

void CopyProgress::start(const QString& title) {
    setTitle(title);
    setDone(0);
    setTotal(0);
}

void CopyProgress::finish() {
    setTitle({});
}

void CopyProgress::setTitle(const QString& title) {
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
}

void CopyProgress::setDone(qint64 bytes) {
    if (bytes == m_done)
        return;
    m_done = bytes;
    emit doneChanged();
}

void CopyProgress::setTotal(qint64 bytes) {
    if (bytes == m_total)
        return;
    m_total = bytes;
    emit totalChanged();
}

} // namespace quorvel
