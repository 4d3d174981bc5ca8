#pragma once

#include "services/profile_services/profile_services.h"

#include <QMap>
#include <QStringList>

#include <optional>

namespace quorvel::testsupport {

// Records the actions and runs what the test sets; every change of the running set is announced.
class FakeProfileRunner final : public ProfileRunner {
public:
    QSet<QUuid> runningIds() const override { return running; }
    void open(const Profile& profile) override { calls.append(QStringLiteral("open ") + profile.name); }
    void quit(const Profile& profile) override { calls.append(QStringLiteral("quit ") + profile.name); }
    void openAll() override { calls.append(QStringLiteral("openAll")); }
    void quitAll() override { calls.append(QStringLiteral("quitAll")); }

    void setRunning(const QSet<QUuid>& ids) {
        running = ids;
        emit runningChanged();
    }

    QSet<QUuid> running;
    QStringList calls;
};

// Holds keep-awake as asked and records each start and stop.
class FakeKeepAwake final : public KeepAwakeControl {
public:
    bool active() const override { return on; }
    void start(std::optional<int> minutes) override {
        starts.append(minutes);
        on = true;
        emit activeChanged();
    }
    void stop() override {
        ++stops;
        on = false;
        emit activeChanged();
    }

    bool on = false;
    QList<std::optional<int>> starts;
    int stops = 0;
};

// Answers from the addresses the test put in, counting the questions.
class FakeAccountEmails final : public AccountEmails {
public:
    std::optional<QString> email(const QString& desktopDir) override {
        ++asked;
        if (!emails.contains(desktopDir))
            return std::nullopt;
        return emails.value(desktopDir);
    }

    void found(const QString& desktopDir, const QString& email) {
        emails.insert(desktopDir, email);
        emit emailsChanged();
    }

    QMap<QString, QString> emails;
    int asked = 0;
};

} // namespace quorvel::testsupport
