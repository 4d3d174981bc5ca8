#include "platform/linux/script_process.h"

#include "platform/app_bundle.h"
#include "platform/file_ops.h"
#include "platform/linux/proc_files.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::proc {
namespace {

// The kernel reads no more of a script than this to find its interpreter.
constexpr qsizetype shebangBytes = 256;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArrayView trimmedBlanks(QByteArrayView text) {
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// What env runs for the line's argument, as GNU env reads it: a program name, or with -S words split at blanks,
// variables to set first, then the program and its arguments.
std::optional<ScriptLaunch> envLaunch(QByteArrayView argument) {
    QList<QByteArray> words;
    if (argument.startsWith("-S")) {
        const QByteArrayView split = argument.sliced(2);
        // env's own quoting, escapes, variables and comments: what they make is not followed.
        for (const char special : {'"', '\'', '\\', '$', '#'}) {
            if (split.contains(special))
                return std::nullopt;
        }
        for (const QByteArray& word : split.toByteArray().replace('\t', ' ').split(' ')) {
            if (!word.isEmpty())
                words.append(word);
        }
    } else {
        words.append(argument.toByteArray());
    }
    while (!words.isEmpty() && words.first().contains('='))
        words.removeFirst();
    if (words.isEmpty() || words.first().isEmpty() || words.first().startsWith('-'))
        return std::nullopt;
    return ScriptLaunch{words.first(), words.mid(1)};
}

bool isExecutableFile(const QByteArray& path) {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.constData(), X_OK) == 0;
}

// The program env started for a bare name: the first executable file of that name in the folders of the process's
// PATH. Folders given relative to the current folder are passed over; a program found there is a different file
// from the one found here, so the comparison with the process's executable fails rather than guesses.
std::optional<QByteArray> foundInPath(qint32 pid, const QByteArray& name) {
    const std::optional<QByteArray> environment = readFile(pid, "environ");
    if (!environment)
        return std::nullopt;
    // The search env's execvp makes when there is no PATH.
    QByteArray folders = "/bin:/usr/bin";
    for (const QByteArray& entry : environment->split('\0')) {
        if (entry.startsWith("PATH=")) {
            folders = entry.sliced(5);
            break;
        }
    }
    for (const QByteArray& folder : folders.split(':')) {
        const QByteArray candidate = folder + '/' + name;
        if (folder.startsWith('/') && isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

// The file a path names, every symbolic link resolved, as the process's "exe" link names its executable.
std::optional<QByteArray> realPath(const QByteArray& path) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.constData(), nullptr), &std::free);
    if (!resolved)
        return std::nullopt;
    return QByteArray(resolved.get());
}

std::optional<qsizetype> bundledArgument(const QList<QByteArray>& commandLine) {
    // Looked at for every new process, whose command line may be long (a compiler's): only an argument that holds
    // the bundle's folders is decoded.
    for (qsizetype index = 1; index < commandLine.size(); ++index) {
        const QByteArray& argument = commandLine[index];
        if (argument.startsWith('/') && argument.contains(".app/Contents/MacOS/") &&
            bundle::enclosingBundle(QFile::decodeName(argument)))
            return index;
    }
    return std::nullopt;
}

std::optional<QByteArray> firstBytes(const QString& path) {
    const UniqueFd fd = files::openRegularFile(path);
    if (!fd.isValid())
        return std::nullopt;
    QByteArray head(shebangBytes, '\0');
    ssize_t count = 0;
    do {
        count = ::read(fd.get(), head.data(), size_t(head.size()));
    } while (count < 0 && errno == EINTR);
    if (count < 0)
        return std::nullopt;
    head.truncate(count);
    return head;
}

} // namespace

std::optional<Shebang> parseShebang(QByteArrayView head) {
    if (!head.startsWith("#!"))
        return std::nullopt;
    QByteArrayView line = head.sliced(2);
    // The kernel ends the line at its newline, and a NUL ends it as it ends any text the kernel reads.
    for (const char end : {'\n', '\0'}) {
        const qsizetype at = line.indexOf(end);
        if (at >= 0)
            line.truncate(at);
    }
    line = trimmedBlanks(line);
    qsizetype end = 0;
    while (end < line.size() && !isBlank(line[end]))
        ++end;
    const QByteArrayView interpreter = line.first(end);
    if (!interpreter.startsWith('/'))
        return std::nullopt;
    return Shebang{interpreter.toByteArray(), trimmedBlanks(line.sliced(end)).toByteArray()};
}

QList<ScriptLaunch> scriptLaunches(const Shebang& shebang) {
    QList<ScriptLaunch> launches{{shebang.interpreter, {}}};
    if (!shebang.argument.isEmpty())
        launches.first().leading.append(shebang.argument);
    const qsizetype slash = shebang.interpreter.lastIndexOf('/');
    if (QByteArrayView(shebang.interpreter).sliced(slash + 1) == "env") {
        if (std::optional<ScriptLaunch> launch = envLaunch(shebang.argument))
            launches.append(std::move(*launch));
    }
    return launches;
}

qsizetype scriptPosition(const QList<QByteArray>& commandLine, const QList<QByteArray>& leading) {
    qsizetype at = 1;
    if (!leading.isEmpty() && commandLine.mid(1, leading.size()) == leading)
        at += leading.size();
    while (at < commandLine.size() && commandLine[at].startsWith('-') && commandLine[at] != "-") {
        if (commandLine[at++] == "--")
            break;
    }
    return at;
}

std::optional<QString> bundledScript(qint32 pid, QByteArrayView executable, const QList<QByteArray>& commandLine) {
    const std::optional<qsizetype> index = bundledArgument(commandLine);
    if (!index)
        return std::nullopt;
    const QString script = QFile::decodeName(commandLine[*index]);
    const std::optional<QByteArray> head = firstBytes(script);
    const std::optional<Shebang> shebang = head ? parseShebang(*head) : std::nullopt;
    if (!shebang)
        return std::nullopt;
    for (const ScriptLaunch& launch : scriptLaunches(*shebang)) {
        if (scriptPosition(commandLine, launch.leading) != *index)
            continue;
        // A program named relative to the folder env was started in names nothing that can be checked here.
        std::optional<QByteArray> program;
        if (launch.program.startsWith('/'))
            program = launch.program;
        else if (!launch.program.contains('/'))
            program = foundInPath(pid, launch.program);
        const std::optional<QByteArray> resolved = program ? realPath(*program) : std::nullopt;
        if (resolved && *resolved == executable)
            return script;
    }
    return std::nullopt;
}

} // namespace quorvel::proc
