#pragma once

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

namespace quorvel {

class Clock;

// The e-mail address of the account signed in to each Claude Desktop data folder, found in the folder's own browser
// storage and kept for the life of the process. Views ask on every redraw; a folder whose address is not known yet
// is scanned in the background at most once every 30 seconds, and the views redraw when emails changes.
class AccountInfo final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QMap<QString, QString> emails READ emails NOTIFY emailsChanged)

public:
    static AccountInfo& shared();

    explicit AccountInfo(const Clock& clock, QObject* parent = nullptr);

    // The folder key (the platform's) of every folder whose address was found, to that address.
    QMap<QString, QString> emails() const { return m_emails; }

    // The known address of a Desktop folder, or none; may start a background scan and never waits for it.
    std::optional<QString> email(const QString& desktopDir);

    // The address found in a Desktop folder's storage for the account its "config.json" names, or none. Only reads
    // files; safe on any thread.
    static std::optional<QString> scanDesktopFolder(const QString& path);

signals:
    void emailsChanged();

private:
    const Clock& m_clock;
    QMap<QString, QString> m_emails;
    // When the last scan of each folder started; never cleared.
    QHash<QString, QDateTime> m_asked;
};

} // namespace quorvel
