#include "platform/linux/desktop_entry.h"

namespace quorvel::desktop {

QString execArgument(const QString& argument) {
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted = u'"' + quoted + u'"';
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    return quoted;
}

QStringList execWords(const QString& exec) {
    // First the string-value escapes, then the Exec quoting.
    QString value;
    for (qsizetype index = 0; index < exec.size(); ++index) {
        if (exec[index] == u'\\' && index + 1 < exec.size() && exec[index + 1] == u'\\') {
            value += u'\\';
            ++index;
        } else {
            value += exec[index];
        }
    }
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
    for (const QByteArray& rawLine : content.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inEntry && !line.startsWith(u'#') && equals > 0)
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

} // namespace quorvel::desktop
