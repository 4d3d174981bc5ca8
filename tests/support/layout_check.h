#pragma once

class QWidget;

namespace quorvel::testsupport {

// Fails the running test for every widget shown in the window that is laid out smaller than it can draw itself: below
// its minimum size hint (or the minimum it was given) in either direction, or, for a word-wrapped label, shorter
// than the height its text needs at its width; or the content of a scroll area wider than its viewport with no bar to
// scroll it. Separate windows inside it (sheets, menus) are left to their own check.
void expectNothingClipped(QWidget& window);

} // namespace quorvel::testsupport
