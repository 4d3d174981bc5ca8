#include "windows/main/notice_board.h"

#include "profiles/app_paths.h"
#include "profiles/profile_store.h"
#include "runtime/engine/engine.h"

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

KeptFileNotices::KeptFileNotices(ProfileStore& store, NoticeBoard& board, QObject* parent)
    : QObject(parent), m_store(store), m_board(board) {
    connect(&m_store, &ProfileStore::keptFilesChanged, this, &KeptFileNotices::tell);
    tell();
}

void KeptFileNotices::tell() {
    const QList<ProfileStore::KeptFile> kept = m_store.takeKeptFiles();
    if (kept.isEmpty())
        return;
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
    if (kept.size() == 2)
        text += QStringLiteral(" An earlier version is kept beside it.");
    else if (kept.size() > 2)
        text += QStringLiteral(" %1 earlier versions are kept beside it.").arg(kept.size() - 1);
    m_board.setNotice(text);
}

} // namespace quorvel
