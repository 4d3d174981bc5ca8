// quorvel-app-icon: draws the app's own icon, a badge with its initial, as a 1024-pixel PNG. The build runs it to put
// the icon into Quorvel.app, where the install takes it from for the application menu.
//   quorvel-app-icon <destination.png>

#include "profiles/profile.h"
#include "runtime/app_copy/profile_icon.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: quorvel-app-icon destination.png\n", stderr);
        return 2;
    }
    // The initial is drawn with a font, which needs a GUI application; the build has no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    constexpr int side = 1024;
    QImage icon(side, side, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    {
        QPainter painter(&icon);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        quorvel::drawBadgeShape(painter, quorvel::nsColor(quorvel::ProfileColor::purple), QString(),
                                QStringLiteral("Q"));
    }
    if (!icon.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "quorvel-app-icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
