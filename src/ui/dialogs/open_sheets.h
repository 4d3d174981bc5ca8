#pragma once

namespace quorvel {

// Closes every dialog that is shown as a sheet: window-modal over a window of the app.
void endOpenSheets();

} // namespace quorvel
