#pragma once

#include "platform/window_activation.h"

#include <memory>

namespace quorvel {

// Window focus through the X display named by $DISPLAY and the window manager's standard hints; where there is no
// X display (offscreen, Wayland alone) no window has the focus and activation does nothing.
std::unique_ptr<WindowActivation> createWindowActivation();

} // namespace quorvel
