/*
 * Redirects the process to a home by rewriting its environment, and makes the files the tests work
 * on. enterTemporaryHome records the current home in one process-wide slot, which TemporaryHome
 * reads before it enters its own folder, so that homes nest. HomePerTest drives one TemporaryHome
 * from the start of a test to its end. The file helpers throw when their main step fails, except
 * readFile, which records a test failure.
 */
#include "test_home.h"

#include "platform/user_account.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>

namespace quorvel::testsupport {
namespace {

// Empty until the first home is entered; TemporaryHome takes an empty value to mean that there is
// nothing to go back to.
QString& homeSlot() {
    static QString path;
    return path;
}

// Through Qt, whose readers on other threads take the same lock.
void setEnv(const char* name, const QString& value) {
    qputenv(name, QFile::encodeName(value));
}

} // namespace

QString home() {
    return homeSlot();
}

QString enterTemporaryHome(const QString& folder) {
    // The folder must exist: canonicalFilePath gives an empty string for a missing one.
    const QString path = QFileInfo(folder).canonicalFilePath();
    homeSlot() = path;
    // mkpath leaves the mode to the umask, 0755 under 022 for example, while a runtime folder has
    // to be 0700, hence the chmod.
    for (const char* sub : {".config", ".local/share", ".cache", "runtime"})
        QDir(path).mkpath(QString::fromLatin1(sub));
    ::chmod(QFile::encodeName(path + QStringLiteral("/runtime")).constData(), 0700);
    setEnv("HOME", path);
    setEnv("XDG_CONFIG_HOME", path + QStringLiteral("/.config"));
    setEnv("XDG_DATA_HOME", path + QStringLiteral("/.local/share"));
    setEnv("XDG_CACHE_HOME", path + QStringLiteral("/.cache"));
    setEnv("XDG_RUNTIME_DIR", path + QStringLiteral("/runtime"));
    setEnv("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    // The user database names the real home folder.
    account::detail::setDatabaseHome([path] { return std::optional<QString>(path); });
    return path;
}

TemporaryHome::TemporaryHome()
    : m_previous(home()), m_folder(QDir::tempPath() + QStringLiteral("/quorvel test-XXXXXX")) {
    if (!m_folder.isValid())
        throw std::runtime_error("cannot create a temporary home: " + m_folder.errorString().toStdString());
    m_path = enterTemporaryHome(m_folder.path());
}

// The body runs before the members are destroyed, so the earlier home is in force by the time
// m_folder removes this one.
TemporaryHome::~TemporaryHome() {
    if (!m_previous.isEmpty())
        enterTemporaryHome(m_previous);
}

void HomePerTest::OnTestStart(const ::testing::TestInfo&) {
    m_workingFolder = QDir::currentPath();
    m_home.emplace();
}

void HomePerTest::OnTestEnd(const ::testing::TestInfo&) {
    // Before the reset, which removes the home that the working folder may lie in.
    QDir::setCurrent(m_workingFolder);
    m_home.reset();
}

void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    file.write(content);
}

QString makeFolder(const QString& path) {
    if (!QDir().mkpath(path))
        throw std::runtime_error("cannot create " + path.toStdString());
    return path;
}

void makeLink(const QString& target, const QString& link) {
    QDir().mkpath(QFileInfo(link).absolutePath());
    if (!QFile::link(target, link))
        throw std::runtime_error("cannot link " + link.toStdString());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // The failure is not fatal: the test goes on with empty content.
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.readAll();
}

QStringList entriesOf(const QString& folder) {
    // Without QDir::System, sockets, pipes and dangling links would be missing from the list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace quorvel::testsupport
