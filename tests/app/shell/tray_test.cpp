#include "hang_deadline.h"
#include "tray_host.h"
#include "virtual_display.h"

#include <QDir>
#include <QProcess>
#include <QRect>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Reads the probe's lines until one is the word or starts with it and a space; gives the rest of that line.
std::optional<QString> waitForLine(QProcess& probe, QByteArray& buffer, const QString& word, bool whole = false,
                                   int timeoutMs = quorvel::testsupport::hangDeadlineMs) {
    std::optional<QString> found;
    const bool seen = QTest::qWaitFor(
        [&] {
            buffer += probe.readAllStandardOutput();
            qsizetype end;
            while ((end = buffer.indexOf('\n')) >= 0) {
                const QString line = QString::fromUtf8(buffer.left(end));
                buffer.remove(0, end + 1);
                if (whole ? line == word : line.startsWith(word + u' ')) {
                    found = line.mid(word.size() + 1);
                    return true;
                }
            }
            return probe.state() == QProcess::NotRunning;
        },
        timeoutMs);
    return seen ? found : std::nullopt;
}

QRect rectFrom(const QString& text) {
    const QStringList parts = text.split(u' ');
    return parts.size() == 4 ? QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()) : QRect();
}

void click(const QByteArray& display, const QPoint& at) {
    testsupport::runXTool(display, QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                           QStringLiteral("click"), QStringLiteral("1")});
}

TEST(MenuBarItem, DocksInTheTrayAndAClickShowsTheMenuBarWindowUnderIt) {
    testsupport::VirtualDisplay server;
    const QByteArray display = server.name();
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";
    testsupport::TrayHost trayHost(server);
    ASSERT_TRUE(trayHost.isReady()) << "the tray host did not start";

    QProcess probe;
    // Ends the probe however the test ends.
    struct Ending {
        QProcess& process;
        ~Ending() {
            process.terminate();
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
    } ending{probe};
    QProcessEnvironment env = server.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    probe.setProcessEnvironment(env);
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QDir().mkpath(QStringLiteral(QUORVEL_REVIEW_DIR));
    probe.start(QStringLiteral(QUORVEL_TRAY_PROBE), {QStringLiteral(QUORVEL_REVIEW_DIR "/tray-popup-under-xvfb.png")});
    ASSERT_TRUE(probe.waitForStarted(quorvel::testsupport::hangDeadlineMs));
    QByteArray buffer;

    const std::optional<QString> trayLine = waitForLine(probe, buffer, QStringLiteral("tray"));
    ASSERT_TRUE(trayLine) << "the item never docked in the tray";
    const QRect tray = rectFrom(*trayLine);
    // Docked in the host at the top right of the 640 x 480 screen.
    EXPECT_LT(tray.top(), 30);
    EXPECT_GT(tray.left(), 320);

    // The host reports the item's place while it may still be settling it into its slot; a click that comes before
    // that lands on the panel, so on a busy machine the first click is tried again.
    std::optional<QString> popupLine;
    for (int attempt = 0; attempt < 3 && !popupLine; ++attempt) {
        click(display, tray.center());
        popupLine = waitForLine(probe, buffer, QStringLiteral("popup"), false, 7000);
    }
    ASSERT_TRUE(popupLine) << "the click showed no window";
    const QRect popup = rectFrom(*popupLine);
    EXPECT_GE(popup.top(), tray.bottom());
    EXPECT_LE(popup.right(), 640);
    EXPECT_GE(popup.width(), 320);

    // The one row lies under the header; a click on it asks the engine to open the profile.
    click(display, QPoint(popup.left() + 120, popup.top() + 64));
    const std::optional<QString> action = waitForLine(probe, buffer, QStringLiteral("action"));
    EXPECT_EQ(action, QStringLiteral("open Work"));

    // A click on the item while the window is open closes it, and the next one opens it again.
    click(display, tray.center());
    EXPECT_TRUE(waitForLine(probe, buffer, QStringLiteral("hidden"), true));
    // Absence can only be waited for: a second long, nothing may open.
    EXPECT_FALSE(QTest::qWaitFor(
        [&] {
            buffer += probe.readAllStandardOutput();
            return !buffer.isEmpty();
        },
        1000))
        << "the click that closed the window opened it again: " << buffer.constData();
    click(display, tray.center());
    EXPECT_TRUE(waitForLine(probe, buffer, QStringLiteral("popup")));
}

} // namespace
