#pragma once

#include "platform/property_list.h"
#include "hang_deadline.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// A stand-in for the installed Claude Desktop app: an app bundle around the fixture program (tests/fixtures/),
// and what that program records about each start.
namespace quorvel::testsupport {

struct FixtureAppOptions {
    // The bundle folder is "<name>.app".
    QString name = QStringLiteral("Claude");
    QString bundleIdentifier = QStringLiteral("com.anthropic.claudefordesktop");
    // CFBundleShortVersionString.
    QString shortVersion = QStringLiteral("5.1231.2");
    // CFBundleVersion; none leaves the key out.
    std::optional<QString> build = QStringLiteral("27");
    // CFBundleExecutable: the fixture program is copied to "Contents/MacOS/<executableName>".
    QString executableName = QStringLiteral("Claude");
    // CFBundleIconFile: an icon set is written to "Contents/Resources/<iconFile>".
    QString iconFile = QStringLiteral("electron.icns");
    // Merged into Info.plist last; an invalid QVariant removes the key.
    QVariantMap extraInfo = {};
    plist::Format format = plist::Format::Xml;
};

// Builds "<folder>/<name>.app" and gives its path. Besides Info.plist, the executable and the icon, the bundle
// holds "Contents/Frameworks/Claude Framework.framework" with "Versions/A/Resources/framework.txt" and the
// symbolic link "Versions/Current" -> "A". An existing bundle of that name is replaced.
QString makeFixtureApp(const QString& folder, const FixtureAppOptions& options = {});

// Every file and folder below the root, links left out.
QStringList itemsBelow(const QString& root);

// Makes every file of the bundle read-only and every folder read-and-enter only (programs keep their execute bits), as
// a package manager installs an app.
void makeReadOnly(const QString& bundle);

// The built fixture program.
QString fixtureProgram();

// Environment variables the fixture program obeys.
inline constexpr char fixtureRecordFolderVariable[] = "QUORVEL_FIXTURE_RECORD_DIR";
// Exit with this status right after recording.
inline constexpr char fixtureExitVariable[] = "QUORVEL_FIXTURE_EXIT";
// "1": ignore SIGTERM.
inline constexpr char fixtureIgnoreTermVariable[] = "QUORVEL_FIXTURE_IGNORE_TERM";
// "1": SIGTERM leaves it on its way out for as long as a test needs: its arguments and environment read empty, its
// executable cannot be read by a process without CAP_SYS_PTRACE (a test body run through runUnprivileged), as the
// kernel shows a process that is ending, yet it has not ended; only SIGKILL ends it.
inline constexpr char fixtureEndSlowlyVariable[] = "QUORVEL_FIXTURE_END_SLOWLY";

// How one start of the fixture program went.
struct FixtureRecord {
    qint32 pid = 0;
    // The program's own file, as the kernel names it.
    QString executable;
    // The data folder it used: its first "--user-data-dir=" value, else the default Claude folder.
    QString dataDir;
    // Set when the folder was in use: the start handed its links to that instance and exited.
    std::optional<qint32> handedOverTo;
    // Every argument, argv[0] first, and every environment entry.
    QStringList args;
    QMap<QString, QString> env;
};

// Where records go: $QUORVEL_FIXTURE_RECORD_DIR, else "fixture-records" in the test's home.
QString fixtureRecordFolder();

// The record of a start; none while it is not written yet.
std::optional<FixtureRecord> fixtureRecord(qint32 pid);
// Waits up to the timeout for the record of a start.
std::optional<FixtureRecord> waitForFixtureRecord(qint32 pid, int timeoutMs = hangDeadlineMs);
// Every record written so far, by process id.
QList<FixtureRecord> fixtureRecords();
// The links that later starts handed over to this running instance, in arrival order.
QStringList fixtureLinks(qint32 pid);

// Kills (SIGKILL) and reaps the processes it was given when it goes, so that a failing test leaves nothing
// running. A process that already ended or was reaped elsewhere is skipped.
class ProcessGuard final {
public:
    ProcessGuard() = default;
    ProcessGuard(const ProcessGuard&) = delete;
    ProcessGuard& operator=(const ProcessGuard&) = delete;
    ~ProcessGuard();

    void add(qint32 pid) { m_pids.append(pid); }

private:
    QList<qint32> m_pids;
};

} // namespace quorvel::testsupport
