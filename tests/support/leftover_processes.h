#pragma once

#include <QList>
#include <QString>

#include <gtest/gtest.h>

// Finding and ending the processes a test started, by what they point at: everything a test starts inherits its
// temporary home in the environment, runs from it or is handed paths inside it.
namespace quorvel::testsupport {

// Live processes other than this one whose executable, arguments or environment name the folder or a path inside
// it. Processes that already ended (zombies) and processes this user may not inspect are left out.
QList<qint32> processesUsing(const QString& folder);

// Kills (SIGKILL) the processes and reaps those that are children of this process.
void endProcesses(const QList<qint32>& pids);
// Ends the processes using the folder and gives their ids.
QList<qint32> endProcessesUsing(const QString& folder);

// After each test, ends whatever still runs on the test's home and fails the test that left it behind. Add it after
// HomePerTest: listeners hear of a test's end in reverse order, so the home still exists while this looks.
class LeftoverProcessCheck final : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo& test) override;
};

} // namespace quorvel::testsupport
