// The floor of the desktop benchmarks: a bare Qt Widgets program that shows one tray icon ("tray") or one window
// ("window") and then waits, doing nothing else.

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const bool tray = argc > 1 && std::strcmp(argv[1], "tray") == 0;
    const bool window = argc > 1 && std::strcmp(argv[1], "window") == 0;
    if (!tray && !window) {
        std::fprintf(stderr, "usage: %s tray|window\n", argv[0]);
        return 2;
    }

    QSystemTrayIcon icon;
    QLabel label(QStringLiteral("One window"));
    if (tray) {
        QPixmap image(22, 22);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setBrush(Qt::white);
        painter.drawEllipse(3, 3, 16, 16);
        painter.end();
        icon.setIcon(QIcon(image));
        icon.show();
    } else {
        label.resize(800, 560);
        label.show();
    }
    return QApplication::exec();
}
