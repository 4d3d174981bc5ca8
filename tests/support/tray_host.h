#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

namespace quorvel::testsupport {

class VirtualDisplay;

// Runs an X tool (xdotool, ...) on the display to its end and gives its standard output.
QByteArray runXTool(const QByteArray& display, const QString& program, const QStringList& arguments);

// A system tray host (trayer) docked at the top right of a display, ended with the object.
class TrayHost final {
public:
    explicit TrayHost(const VirtualDisplay& display);
    ~TrayHost();
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    // Whether the host runs and has taken the tray.
    bool isReady() const { return m_ready; }

private:
    QProcess m_process;
    bool m_ready = false;
};

} // namespace quorvel::testsupport
