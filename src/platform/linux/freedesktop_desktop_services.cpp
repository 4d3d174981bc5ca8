#include "platform/desktop_services.h"

#include "platform/detached_process.h"
#include "platform/error.h"
#include "platform/tools.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QGuiApplication>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

bool startOpener(const QString& target) {
    try {
        startDetached(tools::path(tools::Tool::xdgOpen), {target});
        return true;
    } catch (const Error&) {
        return false;
    }
}

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

// Links and folders go to xdg-open; selecting a file uses the file manager interface of freedesktop.org, which
// Nautilus, Dolphin, Nemo, Thunar and others offer on the session bus.
class FreedesktopDesktopServices final : public DesktopServices {
public:
    bool openUrl(const QUrl& url) override { return startOpener(url.toString(QUrl::FullyEncoded)); }

    bool openPath(const QString& path) override { return startOpener(path); }

    void revealInFileManager(const QString& path) override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            startOpener(folderOf(path));
            return;
        }
        QDBusMessage call =
            QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_s, u"/org/freedesktop/FileManager1"_s,
                                           u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
        call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
        // Asked without waiting: a file manager that is slow to start must not hold the window up.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, folder = folderOf(path)] {
            if (watcher->isError())
                startOpener(folder);
            watcher->deleteLater();
        });
    }

    void copyText(const QString& text) override {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
    }
};

} // namespace

std::unique_ptr<DesktopServices> createDesktopServices() {
    return std::make_unique<FreedesktopDesktopServices>();
}

DesktopServices& DesktopServices::shared() {
    static DesktopServices* const services = createDesktopServices().release();
    return *services;
}

} // namespace quorvel
