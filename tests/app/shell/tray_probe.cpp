// The menu-bar item and its window over fake services, on the X display of the environment: the program a tray test
// runs beside a tray host. It prints "tray <x> <y> <width> <height>" once the item is docked, "popup <x> <y> <width>
// <height>" each time the menu-bar window shows (after saving the screen to the file named by its argument, if any),
// "hidden" each time it closes, and "action <call>" for each call the window makes on the engine.
#include "fake_menu_bar_services.h"

#include "app/shell/menu_bar_item.h"
#include "app/shell/menu_bar_popup.h"
#include "platform/clock.h"
#include "profiles/hooks.h"
#include "profiles/profile_store.h"
#include "windows/menu_bar/menu_bar_model.h"
#include "windows/menu_bar/menu_bar_view.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>

using namespace quorvel;

namespace {

void say(const QString& line) {
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

QString geometryText(const QRect& rect) {
    return QStringLiteral("%1 %2 %3 %4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Reports each showing of the menu-bar window and saves a picture of the screen with it, when given a file.
class ShowReporter final : public QObject {
public:
    explicit ShowReporter(QString screenshot) : m_screenshot(std::move(screenshot)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Reported once the window has painted itself, so the picture shows it.
        if (event->type() == QEvent::Show)
            m_shown = true;
        if (event->type() == QEvent::Hide)
            say(QStringLiteral("hidden"));
        if (event->type() == QEvent::Paint && m_shown) {
            m_shown = false;
            QTimer::singleShot(0, watched, [this, watched] {
                if (!m_screenshot.isEmpty())
                    QGuiApplication::primaryScreen()->grabWindow(0).save(m_screenshot, "PNG");
                say(QStringLiteral("popup ") + geometryText(static_cast<QWidget*>(watched)->frameGeometry()));
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_screenshot;
    bool m_shown = false;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QString data = QDir::homePath() + QStringLiteral("/tray-probe");
    ProfileStore store(data + QStringLiteral("/profiles.json"), data + QStringLiteral("/Profiles"), Clock::system(),
                       Hooks::shared());
    Profile profile;
    profile.id = QUuid::createUuid();
    profile.name = QStringLiteral("Work");
    profile.color = ProfileColor::teal;
    store.setProfiles({profile});

    testsupport::FakeProfileRunner runner;
    runner.running = {profile.id};
    testsupport::FakeKeepAwake keepAwake;
    keepAwake.on = true;
    testsupport::FakeAccountEmails emails;
    MenuBarModel model(store, runner, keepAwake, emails, {});
    auto* view = new MenuBarView(model);
    MenuBarPopup popup(view);
    ShowReporter reporter(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    popup.installEventFilter(&reporter);

    // Reports the actions the rows ask of the engine.
    QTimer actions;
    qsizetype reported = 0;
    QObject::connect(&actions, &QTimer::timeout, [&] {
        while (reported < runner.calls.size())
            say(QStringLiteral("action ") + runner.calls[reported++]);
    });
    actions.start(50);

    std::unique_ptr<MenuBarItem> item;
    QTimer waiting;
    QObject::connect(&waiting, &QTimer::timeout, [&] {
        if (!item && MenuBarItem::trayAvailable()) {
            item = std::make_unique<MenuBarItem>(runner, keepAwake);
            QObject::connect(item.get(), &MenuBarItem::clicked, &popup, &MenuBarPopup::toggleFor);
            item->show();
        }
        // Until the host has taken the icon in, it sits at the origin.
        const QRect geometry = item ? item->trayIcon().geometry() : QRect();
        if (!geometry.isEmpty() && geometry.topLeft() != QPoint(0, 0)) {
            waiting.stop();
            say(QStringLiteral("tray ") + geometryText(geometry));
        }
    });
    waiting.start(50);
    return QApplication::exec();
}
