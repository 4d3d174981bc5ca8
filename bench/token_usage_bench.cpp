// Adds up the tokens of about 200 MB of generated Claude Code logs and compares the time with grep counting the
// lines that mention "usage" in the same files: the byte search that any reader of these logs has to do.

#include "bench_report.h"

#include "profiles/usage/token_usage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace quorvel;

namespace {

constexpr qsizetype fileSize = 1 << 20;
constexpr int fileCount = 200;

// Makes session logs, one JSON object per line. The seed fixes the sequence of random numbers, so
// the mix of lines stays comparable between runs, while the timestamps follow the clock.
class LogWriter {
public:
    explicit LogWriter(quint32 seed) : m_random(seed) {}

    QByteArray file() {
        QByteArray content;
        // Whole lines are added until the size is reached, so a file can run over by part of a
        // line. The longest kind holds 600 words of at most 9 bytes, 5,400 in all, plus its
        // envelope, which fits in the extra 8,192.
        content.reserve(fileSize + 8192);
        while (content.size() < fileSize) {
            // Of ten lines about three are user text, two are tool results and five are replies.
            // Only the replies contain "usage", so about half of the lines count for grep.
            const int kind = m_random.bounded(10);
            if (kind < 3)
                content += userLine();
            else if (kind < 5)
                content += toolResultLine();
            else
                content += assistantLine();
        }
        return content;
    }

private:
    QByteArray words(int count) {
        // The "\\n" entry is a backslash and an n, the JSON escape: a real line break would split
        // the record. No word holds a quote, so the text can go into a JSON string as it is.
        static const char* const vocabulary[] = {"the",   "profile", "folder", "build", "test",   "function", "return",
                                                 "value", "error",   "change", "line",  "file",   "code",     "session",
                                                 "\\n",   "token",   "window", "scan",  "result", "merge"};
        QByteArray text;
        for (int i = 0; i < count; ++i) {
            text += vocabulary[m_random.bounded(int(std::size(vocabulary)))];
            text += ' ';
        }
        return text;
    }

    QByteArray stamp() {
        // The range is 601,200 seconds, 6 days and 23 hours, so each stamp is less than seven days
        // old when written.
        const QDateTime when =
            QDateTime::currentDateTimeUtc().addSecs(-qint64(m_random.bounded(6 * 24 * 3600 + 23 * 3600)));
        return when.toString(Qt::ISODateWithMs).toLatin1();
    }

    // The fields shared by all lines, without braces: the caller opens the object before them and
    // goes on with a comma after the timestamp.
    QByteArray envelope(const char* type) {
        return R"("parentUuid":"6f1d2c3b-1a2b-4c5d-8e9f-0a1b2c3d4e5f","isSidechain":false,"userType":"external",)"
               R"("cwd":"/home/user/src/project","sessionId":"0c7a8e52-3f41-4d6b-9a2e-5b8c1d7f0e93","version":"1.0.51",)"
               R"("gitBranch":"main","type":")" +
               QByteArray(type) + R"(","uuid":"b2e4f6a8-0c1e-4a3b-9d5f-7e9a1c3b5d7f","timestamp":")" + stamp() + '"';
    }

    QByteArray userLine() {
        return "{" + envelope("user") + R"(,"message":{"role":"user","content":")" + words(120) + "\"}}\n";
    }

    QByteArray toolResultLine() {
        return "{" + envelope("user") +
               R"(,"message":{"role":"user","content":[{"tool_use_id":"toolu_01","type":"tool_result","content":")" +
               words(600) + "\"}]}}\n";
    }

    QByteArray assistantLine() {
        // Claude Code logs each part of a reply on its own line under the same message id.
        if (m_lastId.isEmpty() || m_random.bounded(10) < 6)
            m_lastId = "msg_01" + QByteArray::number(m_random.generate64(), 36);
        return "{" + envelope("assistant") + R"(,"message":{"id":")" + m_lastId +
               R"(","type":"message","role":"assistant","model":"claude-model","content":[{"type":"text","text":")" +
               words(90) + R"("}],"stop_reason":null,"stop_sequence":null,"usage":{"input_tokens":)" +
               QByteArray::number(m_random.bounded(5000)) + R"(,"cache_creation_input_tokens":1200,)" +
               R"("cache_read_input_tokens":30000,"output_tokens":)" + QByteArray::number(m_random.bounded(2000)) +
               R"(,"service_tier":"standard"}},"requestId":"req_011CQ")" + "}\n";
    }

    QRandomGenerator m_random;
    QByteArray m_lastId;
};

// Given several files, grep -c prints "path:count" for each, and the counts are added up. The
// figure is lines, not occurrences.
qint64 grepCount(const QStringList& files) {
    QProcess grep;
    grep.start(QStringLiteral("grep"), QStringList{QStringLiteral("-c"), QStringLiteral("\"usage\"")} + files);
    // Without the -1 the wait would end after 30 seconds.
    grep.waitForFinished(-1);
    qint64 lines = 0;
    // Cutting after the last colon keeps colons in a path harmless. The empty piece after the
    // final line break converts to 0.
    for (const QByteArray& line : grep.readAllStandardOutput().split('\n'))
        lines += line.mid(line.lastIndexOf(':') + 1).toLongLong();
    return lines;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    const QString codeDir = root.path() + QStringLiteral("/code");
    LogWriter writer(20250331);
    QStringList files;
    for (int i = 0; i < fileCount; ++i) {
        // Spreads the files over 20 project folders, ten in each: file 27 goes to project 7.
        const QString folder = codeDir + QStringLiteral("/projects/-home-user-project-%1").arg(i % 20);
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/session-%1.jsonl").arg(i);
        // The file is closed at the end of each turn, which flushes it before the scan reads it.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(writer.file()) < 0)
            return 1;
        files << path;
    }

    // Once each first, so both read from the page cache.
    TokenUsage::Totals totals = TokenUsage::scan(codeDir);
    const qint64 usageLines = grepCount(files);
    const double ours = bench::medianSecondsFor(5, [&] { totals = TokenUsage::scan(codeDir); });
    // This side includes starting the grep process and reading its output.
    const double floor = bench::medianSecondsFor(5, [&] { grepCount(files); });
    std::printf("%d files, %lld lines with usage; week: %lld in, %lld out; today: %lld in, %lld out\n", fileCount,
                usageLines, totals.weekInput, totals.weekOutput, totals.todayInput, totals.todayOutput);
    // The product is taken before the shift: 200 files of 1,048,576 bytes give 200 MB.
    return bench::report(QStringLiteral("token usage scan of %1 MB of logs").arg(fileCount * fileSize >> 20), ours,
                         floor)
               ? 0
               : 1;
}
