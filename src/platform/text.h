#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Small rules on text that several layers share, so that each is decided in one place.
namespace quorvel::text {

// Space, tab and the other Unicode space separators. Line breaks and CR are not blanks.
bool isBlank(QChar c);

// The text without blanks at either end; line breaks stay.
QString trimBlanks(const QString& text);

// The user-perceived characters (grapheme clusters) of a text, in order.
QStringList graphemes(const QString& text);

// The longest start of the text, in whole user-perceived characters, whose UTF-8 form has at most maxBytes bytes.
QString utf8Prefix(const QString& text, qsizetype maxBytes);

} // namespace quorvel::text
