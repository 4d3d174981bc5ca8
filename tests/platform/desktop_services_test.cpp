/*
 * Checks how links, folders, reveal requests and copied text leave the program, with recorders in
 * place of the desktop. The opener is replaced by a shell script that writes its arguments to a
 * log, and the file manager by an object on a private bus with a thread of its own. The tests call
 * the services on the test's thread, then wait until the log or the recorder shows the request,
 * because it arrives from another process or thread. The fixture has to undo the opener path and
 * stop the thread before its members go.
 */
#include "platform/desktop_services.h"

#include "platform/file_ops.h"
#include "platform/tools.h"
#include "hang_deadline.h"
#include "own_process.h"
#include "private_bus.h"
#include "test_home.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QMimeData>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// A file manager on the test's bus that records the items it was asked to show.
class FakeFileManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown() const {
        QMutexLocker locker(&m_mutex);
        return m_shown;
    }

public slots:
    // The slot's name and parameter types form the D-Bus method that callers address, so they
    // cannot be renamed freely. It runs on the fixture's thread while shown() is called from the
    // test's, hence the lock in both.
    void ShowItems(const QStringList& uris, const QString& startupId) {
        Q_UNUSED(startupId);
        QMutexLocker locker(&m_mutex);
        m_shown += uris;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_shown;
};

// Members are destroyed in reverse order of declaration, so the bus outlives the connection made
// to it, and the recorder outlives the thread that delivers its calls.
class DesktopServicesTest : public ::testing::Test {
protected:
    DesktopServicesTest() {
        // The desktop's opener is a recorder that appends each argument it gets as a line.
        testsupport::writeFile(opener, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(log).toUtf8());
        // The script is started as a program, so it needs its execute bit.
        files::setMode(opener, 0755);
        tools::setPath(tools::Tool::xdgOpen, opener);
    }

    ~DesktopServicesTest() override {
        tools::setPath(tools::Tool::xdgOpen, QString());
        // Set only in tests that called startFileManager(). In the others the thread was never
        // started either, and quit() and wait() return at once.
        if (m_connection)
            QDBusConnection::disconnectFromBus(m_connection->name());
        m_thread.quit();
        // The thread has to end here: destroying a running QThread aborts the process, and the
        // recorder must not be serving a call when it is destroyed.
        m_thread.wait();
    }

    // The recorder gets its own thread so that it can answer even while the test's thread is
    // blocked in a call. The object is registered before the service name, so whoever sees the
    // name finds the object already there. A failed ASSERT leaves this function but not the test
    // that called it.
    void startFileManager() {
        m_thread.start();
        m_connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromUtf8(bus.address()), QStringLiteral("fake-file-manager")));
        ASSERT_TRUE(m_connection->isConnected());
        fileManager.moveToThread(&m_thread);
        ASSERT_TRUE(m_connection->registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                                 QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(m_connection->registerService(QStringLiteral("org.freedesktop.FileManager1")));
    }

    // One entry per argument, in the order written. A log that does not exist yet counts as
    // nothing opened, and skipping empty parts drops the piece behind the last newline.
    QStringList opened() const {
        return QString::fromUtf8(files::readAll(log, files::readLimit::record).value_or(QByteArray()))
            .split(u'\n', Qt::SkipEmptyParts);
    }

    // Reveal reaches it through Qt's default session bus connection, which a process makes once: those tests run alone
    // in their process.
    testsupport::PrivateBus bus;
    FakeFileManager fileManager;
    const QString opener = testsupport::home() + QStringLiteral("/bin/xdg-open");
    const QString log = testsupport::home() + QStringLiteral("/opened.log");
    // The space and the number sign both need percent encoding in a file URI; a bare # would begin
    // a fragment and cut the name short.
    const QString file = testsupport::home() + QStringLiteral("/Some Folder/notes #1.txt");

private:
    QThread m_thread;
    std::unique_ptr<QDBusConnection> m_connection;
};

TEST_F(DesktopServicesTest, LinksAndFoldersGoToTheDesktopsOpener) {
    auto services = createDesktopServices();
    EXPECT_TRUE(services->openUrl(QUrl(QStringLiteral("https://example.org/a b?q=1"))));
    EXPECT_TRUE(services->openPath(testsupport::home() + QStringLiteral("/Some Folder")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened().size() == 2; }, testsupport::hangDeadlineMs));
    // Each goes to an opener of its own, so they may finish in either order.
    QStringList both = opened();
    // After sorting, the folder comes first, since "/" sorts before "h".
    both.sort();
    EXPECT_EQ(both, (QStringList{testsupport::home() + QStringLiteral("/Some Folder"),
                                 QStringLiteral("https://example.org/a%20b?q=1")}));

    // No program exists at this path, so the failed start has to come back as false.
    tools::setPath(tools::Tool::xdgOpen, testsupport::home() + QStringLiteral("/missing/xdg-open"));
    EXPECT_FALSE(services->openPath(testsupport::home()));
}

TEST_F(DesktopServicesTest, RevealAsksTheFileManagerToSelectTheFile) {
    if (testsupport::ranInOwnProcess())
        return;
    testsupport::writeFile(file);
    startFileManager();
    auto services = createDesktopServices();
    services->revealInFileManager(file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileManager.shown().isEmpty(); }, testsupport::hangDeadlineMs));
    EXPECT_EQ(fileManager.shown(), QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
    // Once the file manager has taken the request, the folder must not be opened as well.
    EXPECT_EQ(opened(), QStringList());
}

TEST_F(DesktopServicesTest, RevealOpensTheFolderWhenNoFileManagerAnswers) {
    if (testsupport::ranInOwnProcess())
        return;
    testsupport::writeFile(file);
    // startFileManager() was not called, so nobody owns the file manager's name on the bus. The
    // opener then gets the folder that holds the file, not the file itself, which would open in
    // some application.
    auto services = createDesktopServices();
    services->revealInFileManager(file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened().isEmpty(); }, testsupport::hangDeadlineMs));
    EXPECT_EQ(opened(), QStringList{testsupport::home() + QStringLiteral("/Some Folder")});
}

TEST_F(DesktopServicesTest, CopiedTextReplacesTheClipboard) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto* rich = new QMimeData;
    rich->setHtml(QStringLiteral("<b>old</b>"));
    // The clipboard takes ownership of the data, so the test does not delete it.
    clipboard->setMimeData(rich);
    createDesktopServices()->copyText(QStringLiteral("claude-work"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("claude-work"));
    // HTML left over from the earlier content would make a rich text editor paste the old text
    // instead of the new.
    EXPECT_FALSE(clipboard->mimeData()->hasHtml());
}

} // namespace
} // namespace quorvel

#include "desktop_services_test.moc"
