#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

// Every test runs in a temporary home of its own, set up before anything reads the environment.
namespace quorvel::testsupport {

// The temporary home folder (symbolic links resolved).
QString home();

// Makes the folder this process's home: HOME, the XDG folders inside it, the home the user database names, an
// offscreen Qt and no display. Must run before Qt or the code under test reads the environment. Gives the home's path
// with symbolic links resolved.
QString enterTemporaryHome(const QString& folder);

// A fresh temporary home, entered while the object lives; the home entered before it comes back when it goes. Its
// path holds a space, so every test of paths covers one.
class TemporaryHome final {
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    bool isValid() const { return m_folder.isValid(); }
    QString path() const { return m_path; }

private:
    QString m_previous;
    QTemporaryDir m_folder;
    QString m_path;
};

// Gives each test a TemporaryHome of its own from before its fixture is built until after it is destroyed, so
// tests of one process share nothing on disk and a direct run of a test program passes as ctest's runs do. The
// working folder a test moved to, likely inside its home, is left again as the test ends: every later test of the
// process would otherwise run in a folder that is gone, and so would the programs it starts.
class HomePerTest final : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;

private:
    std::optional<TemporaryHome> m_home;
    QString m_workingFolder;
};

// Creates a file with its missing parent folders and the given content.
void writeFile(const QString& path, const QByteArray& content = {});

// Creates a folder with its missing parents and returns its path.
QString makeFolder(const QString& path);

// Creates a symbolic link at link that points to target, with the link's missing parent folders.
void makeLink(const QString& target, const QString& link);

// The content of a file; fails the test when it cannot be read.
QByteArray readFile(const QString& path);

// The names of everything directly in a folder, hidden entries included, sorted; none when it cannot be listed.
QStringList entriesOf(const QString& folder);

} // namespace quorvel::testsupport
