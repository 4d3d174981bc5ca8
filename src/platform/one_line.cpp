/*
 * Turns line breaks and tabs into spaces, CR LF pairs first so that each gives one space.
 */
#include "platform/one_line.h"

namespace quorvel {

QString oneLine(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const char16_t lineBreak : {u'\r', u'\n', u'\u2028', u'\u2029', u'\v', u'\f', u'\u0085', u'\t'})
        text.replace(QChar(lineBreak), QLatin1Char(' '));
    return text;
}

} // namespace quorvel
