#include "profiles/usage/token_usage.h"

#include "platform/file_ops.h"
#include "platform/file_reader.h"
#include "profiles/usage/usage_log.h"

#include <QDirIterator>
#include <QFileInfo>

namespace quorvel::TokenUsage {

Totals scan(const QString& codeDir, const Clock& clock) {
    const QTimeZone zone = clock.timeZone();
    const QDate today = clock.now().toTimeZone(zone).date();
    // Days are counted on the calendar, not as 24-hour spans, so a daylight-saving change inside the week moves
    // nothing; startOfDay also copes with zones whose clocks skip midnight itself.
    const QDateTime todayStart = today.startOfDay(zone);
    const QDateTime weekStart = today.addDays(-6).startOfDay(zone);
    LogTally tally(weekStart.toMSecsSinceEpoch(), todayStart.toMSecsSinceEpoch());
    FileReader reader;

    // Without QDir::Hidden the iterator neither lists hidden files nor descends into hidden folders.
    QDirIterator entries(codeDir + QStringLiteral("/projects"), QDir::Files, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo info = entries.fileInfo();
        if (info.suffix() != QLatin1String("jsonl"))
            continue;
        const QDateTime modified = info.lastModified();
        if (!modified.isValid() || modified < weekStart)
            continue;
        reader.readLines(info.filePath(), files::readLimit::logLine, [&](QByteArrayView lines) { tally.add(lines); });
    }
    return tally.totals();
}

} // namespace quorvel::TokenUsage
