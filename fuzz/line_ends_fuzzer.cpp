// The text editors give back a file's line ends from the text it held: for any file, the text the editor shows must
// come back byte for byte when nothing was typed, and any edit of it must come back without a crash.
#include "setup/text/line_ends.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

// What the editor widget holds for a text: its lines joined by U+2029.
QString paragraphs(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return text.replace(u'\n', QChar::ParagraphSeparator);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first line is the edit, the rest the file.
    const qsizetype split = input.indexOf(u'\n');
    const QString original = split < 0 ? input : input.mid(split + 1);
    if (quorvel::withLineEndsOf(paragraphs(original), original) != original)
        __builtin_trap();
    const QString edited = paragraphs(split < 0 ? QString() : input.left(split).replace(u'|', u'\n'));
    if (quorvel::withLineEndsOf(edited, original).size() < edited.size())
        __builtin_trap();
    return 0;
}
