#include "platform/idle_inhibitor.h"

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

// A hung bus must not freeze the menu for long.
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

    std::optional<quint32> create(const QString& name) override {
        Lock lock;
        if (auto fd = logindInhibit(name))
            lock.fd = std::move(*fd);
        else if (auto cookie = screenSaverInhibit(name))
            lock.cookie = cookie;
        else
            return std::nullopt;
        const quint32 id = ++m_lastId;
        m_locks.emplace(id, std::move(lock));
        return id;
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

    std::optional<UniqueFd> logindInhibit(const QString& why) {
        const QDBusConnection& bus = systemBus();
        if (!bus.isConnected())
            return std::nullopt;
        QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.login1"_s, u"/org/freedesktop/login1"_s,
                                                           u"org.freedesktop.login1.Manager"_s, u"Inhibit"_s);
        call << u"idle"_s << who() << why << u"block"_s;
        const QDBusMessage reply = bus.call(call, QDBus::Block, callTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        const auto descriptor = qdbus_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
        if (!descriptor.isValid())
            return std::nullopt;
        // The message owns its copy and closes it when it goes; the lock needs one of its own.
        UniqueFd fd(::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0));
        if (!fd.isValid())
            return std::nullopt;
        return fd;
    }

    std::optional<quint32> screenSaverInhibit(const QString& reason) {
        const QDBusConnection& bus = sessionBus();
        if (!bus.isConnected())
            return std::nullopt;
        QDBusMessage call =
            QDBusMessage::createMethodCall(u"org.freedesktop.ScreenSaver"_s, u"/org/freedesktop/ScreenSaver"_s,
                                           u"org.freedesktop.ScreenSaver"_s, u"Inhibit"_s);
        call << who() << reason;
        const QDBusMessage reply = bus.call(call, QDBus::Block, callTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        bool ok = false;
        const quint32 cookie = reply.arguments().constFirst().toUInt(&ok);
        if (!ok)
            return std::nullopt;
        return cookie;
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
};

} // namespace

std::unique_ptr<IdleInhibitor> createIdleInhibitor() {
    return std::make_unique<DBusIdleInhibitor>();
}

} // namespace quorvel
