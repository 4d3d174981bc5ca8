#pragma once

#include "platform/one_line.h"

#include <QString>

namespace quorvel {

// The text as a menu entry or button shows it, on one line: Qt reads a single "&" as the mark of a shortcut letter,
// so every "&" of the text (a profile's name, "Rename & Icon…") is doubled to stand for itself.
inline QString actionText(const QString& text) {
    QString escaped = oneLine(text);
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace quorvel
