#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::testsupport {

// Stands for the profile's Claude Code started with its command: a process whose environment names the Code folder.
// It runs until the returned process goes, which ends it.
inline std::unique_ptr<QProcess> startClaudeCodeOf(const QString& codeDir) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CLAUDE_CONFIG_DIR"), codeDir);
    process->setProcessEnvironment(environment);
    process->start(QStringLiteral("sleep"), {QStringLiteral("600")});
    EXPECT_TRUE(process->waitForStarted());
    return process;
}

} // namespace quorvel::testsupport
