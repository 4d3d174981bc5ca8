#pragma once

#include "platform/running_application.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorvel {

// How an app bundle is opened: always as a new instance, with these arguments (after the program name), and with
// our own environment less the cleared variables and with these variables laid over it.
struct OpenConfiguration {
    QStringList arguments;
    QMap<QString, QString> environment;
    QSet<QString> clearedVariables;
};

// The applications running for this user, opening new ones, and the notices about them.
class Workspace : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    ~Workspace() override = default;

    // Every running application, helpers of an application left out, in process-id order.
    virtual QList<RunningApplication> runningApplications() = 0;
    // The running application with this process id, or none.
    virtual std::optional<RunningApplication> runningApplication(qint32 pid) = 0;
    // The application whose window has the focus, or none.
    virtual std::optional<RunningApplication> frontmostApplication() = 0;

    // True once the process has ended (also while it is an unreaped zombie) or its id belongs to another process.
    virtual bool isTerminated(const RunningApplication& app) = 0;
    // Asks the application to quit (SIGTERM); false when it is no longer that process or cannot be signalled.
    virtual bool terminate(const RunningApplication& app) = 0;
    // Ends the application at once (SIGKILL); false as for terminate.
    virtual bool forceTerminate(const RunningApplication& app) = 0;
    // Shows and raises all the application's windows; false when that is not possible here.
    virtual bool activate(const RunningApplication& app) = 0;

    // Starts the bundle's executable as a new instance. Throws Error with the system's reason when it cannot
    // be started.
    virtual RunningApplication openApplication(const QString& bundlePath, const OpenConfiguration& configuration) = 0;
    // Starts the running application's bundle once more, as a new instance. Throws Error when the application has
    // ended or its bundle's executable cannot be started.
    virtual RunningApplication openAgain(const RunningApplication& app, const OpenConfiguration& configuration) = 0;

signals:
    void willLaunchApplication(const QString& bundlePath);
    void didLaunchApplication(const quorvel::RunningApplication& app);
    void didTerminateApplication(const quorvel::RunningApplication& app);
    void didActivateApplication(const quorvel::RunningApplication& app);
};

// The workspace of this machine; the running applications are looked at again every pollIntervalMs.
std::unique_ptr<Workspace> createWorkspace(int pollIntervalMs = 1000);

} // namespace quorvel
