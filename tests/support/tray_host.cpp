/*
 * Starts X programs as child processes with DISPLAY set to a given display. TrayHost launches
 * trayer and then polls with runXTool until its window can be found or the process ends. A display
 * that does not answer is recorded as a test failure, while a host that does not come up only
 * leaves isReady false for the caller to handle.
 */
#include "tray_host.h"

#include "hang_deadline.h"
#include "virtual_display.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::testsupport {
namespace {

QProcessEnvironment onDisplay(const QByteArray& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    // The temporary home sets this to offscreen, which would keep a Qt program off the display.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

} // namespace

QByteArray runXTool(const QByteArray& display, const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.setProcessEnvironment(onDisplay(display));
    tool.start(program, arguments);
    // Also false when the program could not start, so a missing tool gives an empty result just as
    // a hanging one does. The exit code is not looked at.
    if (!tool.waitForFinished(hangDeadlineMs)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    return tool.readAllStandardOutput();
}

TrayHost::TrayHost(const VirtualDisplay& display) {
    if (!display.answers()) {
        ADD_FAILURE() << "The X server on " << display.name().constData() << " no longer answers";
        return;
    }
    m_process.setProcessEnvironment(display.environment());
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The arguments go to the program directly, with no shell between them.
    m_process.start(QStringLiteral("trayer"),
                    {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                     QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                     QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--SetDockType"),
                     QStringLiteral("true"), QStringLiteral("--transparent"), QStringLiteral("false")});
    if (!m_process.waitForStarted(hangDeadlineMs))
        return;
    // The host's window exists once it has taken the tray; a host that ended will not take it.
    const auto trayWindowShown = [&display] {
        return !runXTool(display.name(), QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--classname"), QStringLiteral("trayer")})
                    .trimmed()
                    .isEmpty();
    };
    (void)QTest::qWaitFor([&] { return m_process.state() != QProcess::Running || trayWindowShown(); }, hangDeadlineMs);
    // Asked again because the wait ends in three ways: the window is there, the host has ended, or
    // the deadline has passed.
    m_ready = m_process.state() == QProcess::Running && trayWindowShown();
    if (!m_ready && !display.answers())
        ADD_FAILURE() << "The X server on " << display.name().constData() << " stopped answering";
}

TrayHost::~TrayHost() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // A host that ignores the polite request for ten seconds is killed, so that it does not
    // outlive the object.
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(hangDeadlineMs);
    }
}

} // namespace quorvel::testsupport
