/*
 * Works out a PATH value from system files. systemDefault reads each file in turn and hands its
 * text to the matching parser, and each parser passes what it finds through checked, so a value
 * refused there counts as absent and the next source is tried. Nothing is cached: each call reads
 * the files anew.
 */
#include "platform/search_path.h"

#include <QFile>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <unistd.h>

namespace quorvel::searchpath {
namespace {

// Both files are a few lines long; more than this is not one of them.
constexpr qint64 fileLimit = 1 << 20;

// A file that cannot be opened gives empty text, in which the parsers find no value.
QByteArray readSmallFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(fileLimit) : QByteArray();
}

bool isControl(QChar c) {
    return c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0);
}

QByteArray withoutQuotes(const QByteArray& value) {
    // The length check keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

QString builtInDefault() {
    // Called without a buffer, confstr gives the size it needs, terminating NUL included; reading
    // the result as a C string below leaves that NUL out.
    const std::size_t size = ::confstr(_CS_PATH, nullptr, 0);
    QByteArray path(qsizetype(size), '\0');
    if (size == 0 || ::confstr(_CS_PATH, path.data(), size) == 0)
        return QStringLiteral("/usr/bin:/bin");
    return QString::fromLocal8Bit(path.constData());
}

} // namespace

std::optional<QString> checked(const QString& text) {
    if (std::any_of(text.cbegin(), text.cend(), isControl))
        return std::nullopt;
    QStringList folders;
    for (const QString& folder : text.split(u':'))
        if (folder.startsWith(u'/'))
            folders.append(folder);
    if (folders.isEmpty())
        return std::nullopt;
    return folders.join(u':');
}

QString withFoldersOf(const QString& path, const QString& other) {
    QStringList folders = path.split(u':', Qt::SkipEmptyParts);
    for (const QString& folder : other.split(u':', Qt::SkipEmptyParts))
        if (!folders.contains(folder))
            folders.append(folder);
    return folders.join(u':');
}

std::optional<QString> inEnvironmentFile(const QByteArray& text) {
    std::optional<QString> path;
    // The last assignment wins even when checked refuses it: a good PATH followed by PATH=bin
    // gives none.
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.startsWith("export ") || line.startsWith("export\t"))
            line = line.sliced(7).trimmed();
        if (line.startsWith("PATH="))
            path = checked(QString::fromUtf8(withoutQuotes(line.sliced(5).trimmed())));
    }
    return path;
}

std::optional<QString> inLoginDefs(const QByteArray& text, const QByteArray& key) {
    std::optional<QString> path;
    for (const QByteArray& line : text.split('\n')) {
        // Folding runs of spaces and tabs into one space makes a line such as ENV_PATH, two tabs,
        // PATH=/bin split into exactly two words.
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 2 || words.front() != key)
            continue;
        QByteArray value = words.at(1);
        if (value.startsWith("PATH="))
            value = value.sliced(5);
        path = checked(QString::fromUtf8(value));
    }
    return path;
}

QString systemDefault() {
    if (const std::optional<QString> path = inEnvironmentFile(readSmallFile(QStringLiteral("/etc/environment"))))
        return *path;
    const QByteArray key = ::geteuid() == 0 ? "ENV_SUPATH" : "ENV_PATH";
    if (const std::optional<QString> path = inLoginDefs(readSmallFile(QStringLiteral("/etc/login.defs")), key))
        return *path;
    return builtInDefault();
}

} // namespace quorvel::searchpath
