#include "tray_host.h"

#include "virtual_display.h"

#include <QTest>

namespace quorvel::testsupport {
namespace {

QProcessEnvironment onDisplay(const QByteArray& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

} // namespace

QByteArray runXTool(const QByteArray& display, const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.setProcessEnvironment(onDisplay(display));
    tool.start(program, arguments);
    if (!tool.waitForFinished(10000)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    return tool.readAllStandardOutput();
}

TrayHost::TrayHost(const VirtualDisplay& display) {
    m_process.setProcessEnvironment(display.environment());
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("trayer"),
                    {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                     QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                     QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--SetDockType"),
                     QStringLiteral("true"), QStringLiteral("--transparent"), QStringLiteral("false")});
    if (!m_process.waitForStarted(10000))
        return;
    // The host's window exists once it has taken the tray.
    m_ready = QTest::qWaitFor(
        [this, &display] {
            return m_process.state() == QProcess::Running &&
                   !runXTool(display.name(), QStringLiteral("xdotool"),
                             {QStringLiteral("search"), QStringLiteral("--classname"), QStringLiteral("trayer")})
                        .trimmed()
                        .isEmpty();
        },
        10000);
}

TrayHost::~TrayHost() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

} // namespace quorvel::testsupport
