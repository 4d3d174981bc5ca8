/*
 * Carries notices between the engine, the profile store and the queue of pending notices.
 * EngineNoticeBoard keeps no text of its own: it reads and writes the engine's notice and passes
 * on the engine's change signal, so a text set straight on the engine reaches the board's
 * listeners too. KeptFileNotices turns what the store reports about profiles.json into sentences
 * and hands them to PendingNotices instead of the board, so they wait their turn and do not
 * overwrite a notice on show.
 */
#include "windows/main/notice_board.h"

#include "profiles/app_paths.h"
#include "profiles/profile_store.h"
#include "runtime/engine/engine.h"
#include "windows/main/pending_notices.h"

namespace quorvel {

EngineNoticeBoard::EngineNoticeBoard(Engine& engine, QObject* parent) : NoticeBoard(parent), m_engine(engine) {
    connect(&m_engine, &Engine::noticeChanged, this, &NoticeBoard::noticeChanged);
}

QString EngineNoticeBoard::notice() const {
    return m_engine.notice();
}

void EngineNoticeBoard::setNotice(const QString& text) {
    m_engine.setNotice(text);
}

KeptFileNotices::KeptFileNotices(ProfileStore& store, PendingNotices& notices, QObject* parent)
    : QObject(parent), m_store(store), m_notices(notices) {
    connect(&m_store, &ProfileStore::keptFilesChanged, this, &KeptFileNotices::tell);
    // The details are read from the store, and without a recorded failure nothing is queued. Saves
    // that keep failing with the same description add one notice while it waits, since add() drops
    // a text already queued.
    connect(&m_store, &ProfileStore::saveFailed, this, [this] {
        if (const std::optional<ProfileStore::SaveFailure> failure = m_store.lastSaveFailure())
            m_notices.add(ProfileStore::describe(*failure));
    });
    // Until the first save the list is empty and the file lies where it was; the user must know why before then. A
    // start that reads the file takes back what an earlier one said of it and never showed.
    const QString unreadable = QStringLiteral("profiles.json couldn't be read, so no profiles are shown. It is left "
                                              "as it is, and kept aside before anything is saved in its place.");
    // Both branches must use the identical string, because withdraw() finds a notice by its whole
    // text.
    if (m_store.fileUnreadable())
        m_notices.add(unreadable);
    else
        m_notices.withdraw(unreadable);
    // Versions kept before the connections above existed were signalled to nobody here, so they
    // are fetched once by hand.
    tell();
}

void KeptFileNotices::tell() {
    const QList<ProfileStore::KeptFile> kept = m_store.takeKeptFiles();
    if (kept.isEmpty())
        return;
    // The last entry counts as the newest: its path, reason and save error shape the text, and the
    // others are only counted.
    const ProfileStore::KeptFile& newest = kept.last();
    const QString where = paths::homeRelative(newest.path);
    QString text;
    if (newest.saveError.isEmpty())
        text = newest.reason == ProfileStore::KeptFile::Reason::changed
                   ? QStringLiteral("Another program changed profiles.json. Its version is kept as “%1”, and the "
                                    "profiles shown here were saved in its place.")
                         .arg(where)
                   : QStringLiteral("profiles.json couldn't be read. It is kept as “%1”, and the profiles shown "
                                    "here were saved in its place.")
                         .arg(where);
    else
        text = newest.reason == ProfileStore::KeptFile::Reason::changed
                   ? QStringLiteral("Another program changed profiles.json. A copy of its version is kept as “%1”. "
                                    "The profiles shown here couldn't be saved (%2), so profiles.json still holds "
                                    "that version.")
                         .arg(where, newest.saveError)
                   : QStringLiteral("profiles.json couldn't be read. A copy of it is kept as “%1”. The profiles "
                                    "shown here couldn't be saved (%2), so profiles.json is as it was.")
                         .arg(where, newest.saveError);
    // With three kept files this adds "2 earlier versions". The number is filled into the new
    // sentence before it is appended, so a "%1" inside the path already in the text stays
    // untouched.
    if (kept.size() == 2)
        text += QStringLiteral(" An earlier version is kept beside it.");
    else if (kept.size() > 2)
        text += QStringLiteral(" %1 earlier versions are kept beside it.").arg(kept.size() - 1);
    m_notices.add(text);
}

} // namespace quorvel
