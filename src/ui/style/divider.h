#pragma once

class QFrame;
class QWidget;

namespace quorvel {

// A faint horizontal line between the parts of a window, in the text colour at a low opacity so it suits light and
// dark palettes alike.
QFrame* divider(QWidget* parent);

} // namespace quorvel
