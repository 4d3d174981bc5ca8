#pragma once

#include <functional>

namespace quorvel {

// The short sound that tells the user an action did not work. The window layer installs the desktop's own; until
// then a beep does nothing.
void systemBeep();
void setSystemBeepHandler(std::function<void()> handler);

} // namespace quorvel
