#pragma once

#include <QString>

namespace quorvel {

// An editor widget holds its text as paragraphs split at U+2029, whatever line ends the file had. This gives the
// paragraphs back with the line ends of the original text: lines the user left alone keep theirs (CR LF, LF, a lone
// CR), a changed line keeps the end it had, and a line break the user added takes the end the original uses most
// (LF when it has none). Every other character, such as U+00A0 or U+2028, stays as it is, so an untouched text comes
// back byte for byte.
QString withLineEndsOf(const QString& paragraphs, const QString& original);

} // namespace quorvel
