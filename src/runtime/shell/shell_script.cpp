#include "runtime/shell/shell_script.h"

#include "profiles/profile.h"

#include <QRegularExpression>
#include <QStringList>

namespace quorvel {

QString shellQuote(const QString& text) {
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

bool isExportableName(const QString& name) {
    // Anchored at the very end: "$" alone would also accept a name followed by a line break.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*")));
    return pattern.match(name).hasMatch();
}

QString exportLines(const Profile& profile) {
    // A QMap iterates its keys in ascending order of UTF-16 code units, which for the exportable names (ASCII only)
    // is the order of character codes.
    const QMap<QString, QString> environment = profile.environment();
    QStringList lines;
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        if (isExportableName(it.key()))
            lines.append(QStringLiteral("export ") + it.key() + u'=' + shellQuote(it.value()));
    return lines.join(u'\n');
}

} // namespace quorvel
