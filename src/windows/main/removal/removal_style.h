#pragma once

#include <QColor>

namespace quorvel::removal {

// The colour of destructive buttons, warnings and refusals.
inline QColor destructiveRed() {
    return QColor(0xd7, 0x2c, 0x2c);
}

} // namespace quorvel::removal
