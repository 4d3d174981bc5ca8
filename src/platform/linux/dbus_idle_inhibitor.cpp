#include "platform/idle_inhibitor.h"

#include "platform/background.h"
#include "platform/linux/bus_probe.h"
#include "platform/unique_fd.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>
#include <map>
#include <optional>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// A bus or a service that does not answer by then counts as missing.
constexpr std::chrono::milliseconds deadline{3000};

// logind holds the inhibition while any copy of the descriptor it hands out stays open; the screensaver service
// holds it until the cookie is given back on the bus that took it.
struct Lock {
    UniqueFd fd;
    std::optional<quint32> cookie;
    std::optional<QDBusConnection> bus;
};

// The bus, connected, when it answers in time. Connecting waits for the bus, so this runs in a background task.
std::optional<QDBusConnection> reachBus(BusKind kind) {
    if (!busAnswers(busAddress(kind), deadline))
        return std::nullopt;
    const QDBusConnection bus = kind == BusKind::system ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
    return bus.isConnected() ? std::optional(bus) : std::nullopt;
}

// The descriptor of an idle lock of logind; an invalid one when it refuses or does not answer.
UniqueFd inhibitLogind(const QDBusConnection& bus, const QString& who, const QString& why) {
    QDBusMessage message = QDBusMessage::createMethodCall(u"org.freedesktop.login1"_s, u"/org/freedesktop/login1"_s,
                                                          u"org.freedesktop.login1.Manager"_s, u"Inhibit"_s);
    message << u"idle"_s << who << why << u"block"_s;
    const QDBusMessage reply = bus.call(message, QDBus::Block, int(deadline.count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return UniqueFd();
    const auto descriptor = qdbus_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
    // The reply's own copies close with it, here, so that once the lock is given back no copy holds it any longer.
    return UniqueFd(descriptor.isValid() ? ::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0) : -1);
}

std::optional<quint32> inhibitScreenSaver(const QDBusConnection& bus, const QString& who, const QString& why) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(u"org.freedesktop.ScreenSaver"_s, u"/org/freedesktop/ScreenSaver"_s,
                                       u"org.freedesktop.ScreenSaver"_s, u"Inhibit"_s);
    message << who << why;
    const QDBusMessage reply = bus.call(message, QDBus::Block, int(deadline.count()));
    bool ok = false;
    const quint32 cookie = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                               ? reply.arguments().constFirst().toUInt(&ok)
                               : 0;
    return ok ? std::optional(cookie) : std::nullopt;
}

// logind first; where it is missing or refuses, the screensaver service.
std::optional<Lock> takeLock(const QString& who, const QString& why) {
    if (const std::optional<QDBusConnection> system = reachBus(BusKind::system)) {
        if (UniqueFd fd = inhibitLogind(*system, who, why); fd.isValid())
            return Lock{std::move(fd), std::nullopt, std::nullopt};
    }
    if (const std::optional<QDBusConnection> session = reachBus(BusKind::session)) {
        if (const std::optional<quint32> cookie = inhibitScreenSaver(*session, who, why))
            return Lock{UniqueFd(), cookie, session};
    }
    return std::nullopt;
}

void giveBack(Lock& lock) {
    lock.fd.reset();
    if (!lock.cookie)
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(u"org.freedesktop.ScreenSaver"_s, u"/org/freedesktop/ScreenSaver"_s,
                                       u"org.freedesktop.ScreenSaver"_s, u"UnInhibit"_s);
    call << *lock.cookie;
    lock.bus->send(call);
}

class DBusIdleInhibitor final : public IdleInhibitor {
public:
    DBusIdleInhibitor() = default;

    ~DBusIdleInhibitor() override {
        for (auto& [id, lock] : m_locks)
            giveBack(lock);
    }

    // Connecting to the buses and the calls run in a background task: a bus or a service that hangs holds up neither
    // the app nor its end for longer than the deadline. A lock whose answer can no longer be handed back closes with
    // the task's result.
    void create(const QString& name, Answer answer) override {
        const QString appName = QCoreApplication::applicationName();
        const QString who = appName.isEmpty() ? u"Quorvel"_s : appName;
        runInBackground(
            &m_answers, [who, name] { return takeLock(who, name); },
            [this, answer = std::move(answer)](std::optional<Lock> lock) {
                answer(lock ? keep(std::move(*lock)) : std::nullopt);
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
    std::optional<quint32> keep(Lock lock) {
        const quint32 id = ++m_lastId;
        m_locks.emplace(id, std::move(lock));
        return id;
    }

    std::map<quint32, Lock> m_locks;
    quint32 m_lastId = 0;
    // The context of the answers in flight, so that none is handed on once the inhibitor is gone.
    QObject m_answers;
};

} // namespace

std::unique_ptr<IdleInhibitor> createIdleInhibitor() {
    return std::make_unique<DBusIdleInhibitor>();
}

} // namespace quorvel
