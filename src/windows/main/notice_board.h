#pragma once

#include <QObject>
#include <QString>

namespace quorvel {

class Engine;
class PendingNotices;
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
    // The main window has put the text on screen.
    void markShown(const QString& text) { emit noticeShown(text); }

signals:
    void noticeChanged();
    void noticeShown(const QString& text);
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

// Tells the user once, through the pending notices, what became of the profile store's file: that it could not be
// read at load, and where the store kept a version of it that another program wrote (or that could not be read), at
// once and for what was kept before this object was made.
class KeptFileNotices final : public QObject {
    Q_OBJECT

public:
    KeptFileNotices(ProfileStore& store, PendingNotices& notices, QObject* parent = nullptr);

private:
    void tell();

    ProfileStore& m_store;
    PendingNotices& m_notices;
};

} // namespace quorvel
