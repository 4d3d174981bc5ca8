#pragma once

#include <QObject>
#include <QString>

namespace quorvel {

class Engine;
class ProfileStore;

// The one-line message to the user that any part may post and only the main window shows.
class NoticeBoard : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Empty when there is none.
    virtual QString notice() const = 0;
    // Replaces the message; an empty text clears it.
    virtual void setNotice(const QString& text) = 0;

signals:
    void noticeChanged();
};

// The engine's notice.
class EngineNoticeBoard final : public NoticeBoard {
    Q_OBJECT

public:
    explicit EngineNoticeBoard(Engine& engine, QObject* parent = nullptr);

    QString notice() const override;
    void setNotice(const QString& text) override;

private:
    Engine& m_engine;
};

// Tells the user once, through the board, where the profile store kept a version of its file that another program
// wrote (or that could not be read): at once, and for what was kept before this object was made.
class KeptFileNotices final : public QObject {
    Q_OBJECT

public:
    KeptFileNotices(ProfileStore& store, NoticeBoard& board, QObject* parent = nullptr);

private:
    void tell();

    ProfileStore& m_store;
    NoticeBoard& m_board;
};

} // namespace quorvel
