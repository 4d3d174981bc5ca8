#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace quorvel {

// How far the one long copy that may run at a time has got. The copy runner sets it; the progress card shows it
// while a title is set. Lives on the main thread.
class CopyProgress final : public QObject {
    Q_OBJECT
    // The caption of the running copy; empty while no copy runs.
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    // Bytes found so far under the destinations.
    Q_PROPERTY(qint64 done READ done NOTIFY doneChanged)
    // Bytes found under the sources; 0 until they have been measured.
    Q_PROPERTY(qint64 total READ total NOTIFY totalChanged)

public:
    // The app's one progress object, created on first use and never released.
    static CopyProgress& shared();

    explicit CopyProgress(QObject* parent = nullptr);

    QString title() const { return m_title; }
    qint64 done() const { return m_done; }
    qint64 total() const { return m_total; }
    bool isCopying() const { return !m_title.isEmpty(); }

    // done / total, at most 1; none while the total is unknown.
    std::optional<double> fraction() const;

    // A copy begins: its title is shown and both figures start again from 0.
    void start(const QString& title);
    // The copy ended, well or not. The figures keep their last values.
    void finish();
    void setDone(qint64 bytes);
    void setTotal(qint64 bytes);

signals:
    void titleChanged();
    void doneChanged();
    void totalChanged();

private:
    void setTitle(const QString& title);

    QString m_title;
    qint64 m_done = 0;
    qint64 m_total = 0;
};

} // namespace quorvel
