#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace quorvel {

class NoticeBoard;
class PreferencesDomain;

// Notices the user must not miss, such as what the start undid: each is kept in the user defaults until the main
// window has shown it, so that a session that never opens the window tells it at a later start, and they are posted
// one after another, each once the board is free, so that none takes the place of another.
class PendingNotices final : public QObject {
    Q_OBJECT

public:
    // The key of the user defaults that holds the notices not shown yet, oldest first.
    static constexpr const char* defaultsKey = "notices.pending";

    PendingNotices(NoticeBoard& board, PreferencesDomain& defaults, QObject* parent = nullptr);

    // Queues the text behind the notices not shown yet; a text already waiting is not queued twice.
    void add(const QString& text);
    // Takes back a text that no longer holds (from the board too, when it shows it).
    void withdraw(const QString& text);
    QStringList pending() const { return m_pending; }

private:
    void postNext();
    void shown(const QString& text);
    void store();

    NoticeBoard& m_board;
    PreferencesDomain& m_defaults;
    QStringList m_pending;
};

} // namespace quorvel
