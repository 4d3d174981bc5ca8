#pragma once

#include "setup/agents/setup_kind.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The small line-based reader of the block that opens an agent or command file: a first line beginning with "---",
// lines of "key: value", and a closing line beginning with "---". Values are plain strings: no types, nesting,
// escapes or comments. The files are Claude Code's, so these rules match what it accepts rather than full YAML. A
// byte-order mark before the block is skipped, as Claude Code skips it.
namespace quorvel {

using FrontMatter = QMap<QString, QString>;

// The text without the byte-order mark some editors write at its start.
QStringView withoutByteOrderMark(const QString& text);

// The block's keys and values; empty when there is no text or it does not begin with "---". An unclosed block is
// read to the end of the text. The last line of a key wins; keys are case-sensitive.
FrontMatter parseFrontMatter(const std::optional<QString>& text);

// The text with the value of the block's last "name:" line replaced by the name, every other byte (a byte-order mark
// included) as it was; the text unchanged when its block has no such line.
QString withFrontMatterName(const QString& text, const QString& name);

// What is missing for Claude Code to use the file well, in the order the editor shows it.
QStringList frontMatterWarnings(const QString& text, SetupKind kind);

} // namespace quorvel
