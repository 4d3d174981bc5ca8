#include "runtime/shell/shell_script.h"

#include "profiles/profile.h"
#include "runtime/shell/profile_variables.h"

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

QMap<QString, QString> exportedVariables(const Profile& profile) {
    QMap<QString, QString> exported;
    const QMap<QString, QString> environment = profile.environment();
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        if (isExportableName(it.key()))
            exported.insert(it.key(), it.value());
    exported.insert(QString::fromLatin1(profileVariablesKey), profileVariablesRecord(exported.keys()));
    return exported;
}

QString exportLines(const Profile& profile) {
    const QMap<QString, QString> exported = exportedVariables(profile);
    // A QMap iterates its keys in ascending order of UTF-16 code units, which for the exportable names (ASCII only)
    // is the order of character codes.
    QStringList lines;
    for (auto it = exported.cbegin(); it != exported.cend(); ++it)
        lines.append(QStringLiteral("export ") + it.key() + u'=' + shellQuote(it.value()));
    return lines.join(u'\n');
}

} // namespace quorvel
