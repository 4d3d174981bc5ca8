#include "platform/linux/desktop_entry.h"

#include <algorithm>

namespace quorvel::desktop {
namespace {

const QString defaultsGroup = QStringLiteral("[Default Applications]");

} // namespace

QString execArgument(const QString& argument) {
    // Quoting only where the rules require it keeps a plain path a plain word, which is all that the generic
    // xdg-open (outside a full desktop) can run: it takes the first word of the line as it stands, quotes included.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool needsQuotes = argument.isEmpty() || std::any_of(argument.cbegin(), argument.cend(),
                                                               [](QChar c) { return reserved.contains(c); });
    QString word;
    if (needsQuotes) {
        word += u'"';
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                word += u'\\';
            word += c;
        }
        word += u'"';
    } else {
        word = argument;
    }
    // Then the escapes of a string value, and "%" doubled so that it is not read as a field code.
    return escapedValue(word).replace(u'%', QStringLiteral("%%"));
}

QString escapedValue(const QString& value) {
    QString stored;
    for (qsizetype index = 0; index < value.size(); ++index) {
        const QChar c = value[index];
        // Readers drop the blanks around a value: a space at either end is kept by its escape.
        if (c == u' ' && (index == 0 || index == value.size() - 1))
            stored += QStringLiteral("\\s");
        else if (c == u'\\')
            stored += QStringLiteral("\\\\");
        else if (c == u'\n')
            stored += QStringLiteral("\\n");
        else if (c == u'\r')
            stored += QStringLiteral("\\r");
        else if (c == u'\t')
            stored += QStringLiteral("\\t");
        else
            stored += c;
    }
    return stored;
}

QString unescapedValue(const QString& stored) {
    QString value;
    for (qsizetype index = 0; index < stored.size(); ++index) {
        const QChar next = index + 1 < stored.size() ? stored[index + 1] : QChar();
        const qsizetype escape = stored[index] == u'\\' ? QStringLiteral("\\ntrs").indexOf(next) : -1;
        if (escape >= 0) {
            value += QStringLiteral("\\\n\t\r ").at(escape);
            ++index;
        } else {
            value += stored[index];
        }
    }
    return value;
}

QStringList execWords(const QString& exec) {
    // First the string-value escapes, then the Exec quoting.
    const QString value = unescapedValue(exec);
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype index = 0; index < value.size(); ++index) {
        const QChar c = value[index];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && index + 1 < value.size()) {
                word += value[++index];
            } else {
                word += c;
            }
        } else if (c == u'"') {
            quoted = true;
            inWord = true;
        } else if (c == u' ' || c == u'\t') {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    for (QString& each : words)
        each.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return words;
}

QMap<QString, QString> entryKeys(const QByteArray& content) {
    QMap<QString, QString> keys;
    bool inEntry = false;
    // Only the blanks of the format are dropped around a line and a value: any other white space is part of it.
    const auto trimmedBlanks = [](QString text) {
        const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r'; };
        while (!text.isEmpty() && blank(text.back()))
            text.chop(1);
        qsizetype start = 0;
        while (start < text.size() && blank(text[start]))
            ++start;
        return text.mid(start);
    };
    for (const QByteArray& rawLine : content.split('\n')) {
        const QString line = trimmedBlanks(QString::fromUtf8(rawLine));
        if (line.startsWith(u'[')) {
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inEntry && !line.startsWith(u'#') && equals > 0)
            keys.insert(trimmedBlanks(line.left(equals)), trimmedBlanks(line.mid(equals + 1)));
    }
    return keys;
}

QStringList defaultApplications(const QByteArray& list, const QString& type) {
    // Read the way withDefaultApplication writes: by bytes, with the same idea of blank space.
    const QByteArray group = defaultsGroup.toUtf8();
    const QByteArray key = type.toUtf8();
    bool inDefaults = false;
    for (const QByteArray& rawLine : list.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            inDefaults = line == group;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (inDefaults && equals > 0 && line.left(equals).trimmed() == key) {
            QStringList entries;
            for (const QByteArray& entry : line.mid(equals + 1).split(';')) {
                if (!entry.trimmed().isEmpty())
                    entries.append(QString::fromUtf8(entry.trimmed()));
            }
            return entries;
        }
    }
    return {};
}

QByteArray withDefaultApplication(const QByteArray& list, const QString& type, const QString& entryId) {
    // Bytes, not text: lines of other programs are kept exactly, whatever their encoding.
    const QByteArray group = defaultsGroup.toUtf8();
    const QByteArray key = type.toUtf8();
    const QByteArray setting = key + '=' + entryId.toUtf8() + ';';
    QList<QByteArray> lines = list.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    qsizetype groupLine = -1;
    bool inDefaults = false;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QByteArray line = lines[index].trimmed();
        if (line.startsWith('[')) {
            inDefaults = line == group;
            if (inDefaults && groupLine < 0)
                groupLine = index;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (inDefaults && equals > 0 && line.left(equals).trimmed() == key) {
            lines[index] = setting;
            return lines.join('\n') + '\n';
        }
    }
    if (groupLine >= 0) {
        lines.insert(groupLine + 1, setting);
    } else {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QByteArray());
        lines.append(group);
        lines.append(setting);
    }
    return lines.join('\n') + '\n';
}

} // namespace quorvel::desktop
