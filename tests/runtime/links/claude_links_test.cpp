#include "runtime/links/claude_links.h"

#include "platform/file_ops.h"
#include "platform/linux/linux_workspace.h"

#include "fake_window_activation.h"
#include "fixture_app.h"
#include "hang_deadline.h"
#include "scoped_variable.h"
#include "shell_run.h"
#include "special_files.h"
#include "test_home.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testsupport;

namespace {

constexpr int timeout = hangDeadlineMs;

// A Claude whose executable is a shell script, as a wrapper or some packages install it: the running process is
// the interpreter. Each start records its arguments and environment under its process id and then waits, without a
// child of its own, until it is killed.
struct ScriptClaude {
    ScriptClaude() {
        bundle = makeFixtureApp(home() + QStringLiteral("/Script Apps"));
        records = makeFolder(home() + QStringLiteral("/script records"));
        makeFifo(home() + QStringLiteral("/script hold"));
        const QString program = bundle + QStringLiteral("/Contents/MacOS/Claude");
        files::removeItem(program);
        writeFile(program, QStringLiteral("#!/bin/sh\n"
                                          "dir='%1'\n"
                                          "env -0 > \"$dir/env-$$\"\n"
                                          "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$dir/args-$$.part\"\n"
                                          "mv \"$dir/args-$$.part\" \"$dir/args-$$\"\n"
                                          "read line < '%2'\n")
                               .arg(records, home() + QStringLiteral("/script hold"))
                               .toUtf8());
        files::setMode(program, 0755);
    }

    // The arguments of the start with this process id, once it recorded them.
    std::optional<QStringList> argsOf(qint32 pid) const {
        const QString path = records + QStringLiteral("/args-") + QString::number(pid);
        if (!QTest::qWaitFor([&] { return files::exists(path); }, timeout))
            return std::nullopt;
        QStringList args;
        for (const QByteArray& arg : readFile(path).split('\0'))
            args.append(QString::fromUtf8(arg));
        args.removeLast();
        return args;
    }
    QMap<QString, QString> envOf(qint32 pid) const {
        return parseEnvironment(readFile(records + QStringLiteral("/env-") + QString::number(pid)));
    }

    QString bundle;
    QString records;
};

TEST(SignInHandOver, StartsTheBundleAgainWithTheInstancesFolderAndEnvironmentOnly) {
    const ScriptClaude claude;
    LinuxWorkspace workspace(std::make_unique<FakeWindowActivation>(), 100);
    ProcessGuard guard;
    QList<qint32> started;
    // The workspace reports every application that starts on the machine, other tests' included: only this
    // bundle's starts are ours.
    QObject::connect(&workspace, &Workspace::didLaunchApplication, [&](const RunningApplication& app) {
        if (app.bundleURL == claude.bundle && !started.contains(app.processIdentifier)) {
            started.append(app.processIdentifier);
            guard.add(app.processIdentifier);
        }
    });

    const QString dataFolder = QStringLiteral("--user-data-dir=") + home() + QStringLiteral("/profiles/work desktop");
    const RunningApplication target = workspace.openApplication(
        claude.bundle, {{dataFolder}, {{QStringLiteral("WORK_KEY"), QStringLiteral("w")}}, {}});
    ASSERT_EQ(claude.argsOf(target.processIdentifier), QStringList{dataFolder});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return workspace.runningApplication(target.processIdentifier).has_value(); }, timeout));

    // Since then we run with another profile's key.
    const ScopedVariable otherKey("OTHER_KEY", QStringLiteral("other's"));
    const QString link = QStringLiteral("claude://login/callback?code=a%20b&state=1");
    ASSERT_TRUE(sendGetURLEvent(workspace, link, target, {QStringLiteral("OTHER_KEY")}));
    ASSERT_EQ(started.size(), 2);
    const qint32 handOver = started.last();
    EXPECT_EQ(claude.argsOf(handOver), (QStringList{dataFolder, link}));
    const QMap<QString, QString> env = claude.envOf(handOver);
    EXPECT_EQ(env.value(QStringLiteral("WORK_KEY")), QStringLiteral("w"));
    EXPECT_FALSE(env.contains(QStringLiteral("OTHER_KEY")));
}

} // namespace
