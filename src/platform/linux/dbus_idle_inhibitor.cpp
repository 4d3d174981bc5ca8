#include "platform/idle_inhibitor.h"

#include "platform/unique_fd.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// A service that does not answer by then counts as missing.
constexpr int callTimeoutMs = 3000;

// logind holds the inhibition while any copy of the descriptor it hands out stays open; the screensaver service
// holds it until the cookie is given back.
struct Lock {
    UniqueFd fd;
    std::optional<quint32> cookie;
};

class DBusIdleInhibitor final : public IdleInhibitor {
public:
    DBusIdleInhibitor() = default;

    ~DBusIdleInhibitor() override {
        for (auto& [id, lock] : m_locks)
            giveBack(lock);
    }

    void create(const QString& name, Answer answer) override {
        // logind first; where it is missing or refuses, the screensaver service.
        askLogind(name, [this, name, answer = std::move(answer)](std::optional<UniqueFd> fd) mutable {
            if (fd) {
                answer(keep(Lock{std::move(*fd), std::nullopt}));
                return;
            }
            askScreenSaver(name, [this, answer = std::move(answer)](std::optional<quint32> cookie) {
                answer(cookie ? keep(Lock{UniqueFd(), cookie}) : std::nullopt);
            });
        });
    }

    void release(quint32 id) override {
        const auto found = m_locks.find(id);
        if (found == m_locks.end())
            return;
        giveBack(found->second);
        m_locks.erase(found);
    }

private:
    static QString who() {
        const QString name = QCoreApplication::applicationName();
        return name.isEmpty() ? u"Quorvel"_s : name;
    }

    std::optional<quint32> keep(Lock lock) {
        const quint32 id = ++m_lastId;
        m_locks.emplace(id, std::move(lock));
        return id;
    }

    // Sends the call and hands its reply to handle on this thread; a failed or missing reply comes as an error
    // message. Nothing is handed once the inhibitor is gone.
    void call(const QDBusConnection& bus, const QDBusMessage& message,
              std::function<void(const QDBusMessage& reply)> handle) {
        if (!bus.isConnected()) {
            handle(QDBusMessage::createError(QDBusError::Disconnected, {}));
            return;
        }
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, callTimeoutMs), &m_replies);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [handle = std::move(handle)](QDBusPendingCallWatcher* finished) {
                             finished->deleteLater();
                             handle(finished->reply());
                         });
    }

    void askLogind(const QString& why, std::function<void(std::optional<UniqueFd>)> answer) {
        QDBusMessage message = QDBusMessage::createMethodCall(u"org.freedesktop.login1"_s, u"/org/freedesktop/login1"_s,
                                                              u"org.freedesktop.login1.Manager"_s, u"Inhibit"_s);
        message << u"idle"_s << who() << why << u"block"_s;
        call(systemBus(), message, [answer = std::move(answer)](const QDBusMessage& reply) {
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                answer(std::nullopt);
                return;
            }
            const auto descriptor = qdbus_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
            // The message owns its copy and closes it when it goes; the lock needs one of its own.
            UniqueFd fd(descriptor.isValid() ? ::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0) : -1);
            if (!fd.isValid()) {
                answer(std::nullopt);
                return;
            }
            answer(std::move(fd));
        });
    }

    void askScreenSaver(const QString& reason, std::function<void(std::optional<quint32>)> answer) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(u"org.freedesktop.ScreenSaver"_s, u"/org/freedesktop/ScreenSaver"_s,
                                           u"org.freedesktop.ScreenSaver"_s, u"Inhibit"_s);
        message << who() << reason;
        call(sessionBus(), message, [answer = std::move(answer)](const QDBusMessage& reply) {
            bool ok = false;
            const quint32 cookie = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                                       ? reply.arguments().constFirst().toUInt(&ok)
                                       : 0;
            answer(ok ? std::optional<quint32>(cookie) : std::nullopt);
        });
    }

    void giveBack(Lock& lock) {
        lock.fd.reset();
        if (!lock.cookie)
            return;
        QDBusMessage call =
            QDBusMessage::createMethodCall(u"org.freedesktop.ScreenSaver"_s, u"/org/freedesktop/ScreenSaver"_s,
                                           u"org.freedesktop.ScreenSaver"_s, u"UnInhibit"_s);
        call << *lock.cookie;
        sessionBus().send(call);
    }

    // The buses are reached on the first request, not at start, where connecting would delay the app's first
    // window for nothing when keep-awake is never used.
    const QDBusConnection& systemBus() {
        if (!m_system)
            m_system = QDBusConnection::systemBus();
        return *m_system;
    }

    const QDBusConnection& sessionBus() {
        if (!m_session)
            m_session = QDBusConnection::sessionBus();
        return *m_session;
    }

    std::optional<QDBusConnection> m_system;
    std::optional<QDBusConnection> m_session;
    std::map<quint32, Lock> m_locks;
    quint32 m_lastId = 0;
    // Owns the watchers of the calls in flight, so that none answers once the inhibitor is gone.
    QObject m_replies;
};

} // namespace

std::unique_ptr<IdleInhibitor> createIdleInhibitor() {
    return std::make_unique<DBusIdleInhibitor>();
}

} // namespace quorvel
