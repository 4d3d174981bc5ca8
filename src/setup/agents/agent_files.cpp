/*
 * Lists the Markdown files below a kind folder as rows for display. listFiles walks the folder
 * tree, hands each path with a Markdown suffix to readAgentFile and sorts the finished rows by
 * name. A read error is caught per file, so one bad file still gives a row and doesn't end the
 * listing.
 */
#include "setup/agents/agent_files.h"

#include "platform/file_ops.h"
#include "setup/agents/agent_names.h"
#include "setup/agents/file_names.h"
#include "setup/agents/front_matter.h"

#include <QCollator>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace quorvel {
namespace {

// The text as Claude Code reads a file that is not all UTF-8: each byte sequence that isn't UTF-8 becomes U+FFFD.
std::optional<QString> textReplacingNonUtf8(const QString& path) {
    const std::optional<QByteArray> bytes = files::readAll(path, files::readLimit::text);
    if (!bytes)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end of the file an error to replace, instead of
    // one held back for more input. ConvertInitialBom keeps a byte-order mark in the text;
    // agentLoadProblem skips it itself.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(*bytes);
}

AgentFile readAgentFile(const QString& path, SetupKind kind) {
    std::optional<QString> text;
    // What Claude Code reads, when the file isn't text for the editor.
    std::optional<QString> textAsRead;
    QString unreadable;
    try {
        text = files::readTextFile(path, files::readLimit::text);
    } catch (const files::ReadError& error) {
        unreadable = QStringLiteral("It couldn't be read (%1).").arg(error.reason());
        if (error.kind() == files::ReadError::Kind::notText && kind == SetupKind::agents)
            textAsRead = textReplacingNonUtf8(path);
    }
    const FrontMatter fields = parseFrontMatter(text);
    const QDateTime modified = QFileInfo(path).lastModified();
    std::optional<QString> loadProblem;
    // The ending is judged first: an agent named review.MD passes the filter in listFiles but gets
    // this reason whatever it holds. The read error becomes the reason only when neither text
    // could be had; a command gets no load problem even when unreadable.
    if (kind == SetupKind::agents && !path.endsWith(QStringLiteral(".md")))
        loadProblem = QStringLiteral("Claude Code reads only agent files whose names end in .md, in lower case.");
    else if (kind == SetupKind::agents && (text || textAsRead))
        loadProblem = agentLoadProblem(text ? *text : *textAsRead);
    else if (kind == SetupKind::agents)
        loadProblem = unreadable;
    return AgentFile{
        path,
        fields.contains(QStringLiteral("name")) ? fields.value(QStringLiteral("name")) : fileStem(path),
        fields.value(QStringLiteral("description")),
        fields.value(QStringLiteral("model")),
        fields.value(QStringLiteral("tools")),
        modified.isValid() ? modified : distantPast(),
        loadProblem,
    };
}

} // namespace

QDateTime distantPast() {
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

QList<AgentFile> listFiles(const QString& codeDir, SetupKind kind) {
    QList<AgentFile> result;
    // Without QDir::Hidden the iterator neither lists hidden entries nor descends into hidden folders.
    QDirIterator entries(kindFolder(codeDir, kind), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        // The iterator has to advance first: fileInfo() below describes the entry that next() has
        // just returned.
        const QString path = entries.next();
        if (entries.fileInfo().suffix().toLower() == u"md")
            result.append(readAgentFile(path, kind));
    }

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(result.begin(), result.end(),
                     [&](const AgentFile& a, const AgentFile& b) { return collator.compare(a.name, b.name) < 0; });
    return result;
}

} // namespace quorvel
