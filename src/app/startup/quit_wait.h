#pragma once

class QThreadPool;

namespace quorvel {

// Waits, once the app's loop has ended, for the work on the pool whose end keeps data whole (a profile's copy of
// Claude being built, data being copied). When that work is still running, a small window says what the app is
// waiting for until it is over, so that an app without windows or tray item never sits on silently.
void waitForWorkThatKeepsDataWhole(QThreadPool& pool);

} // namespace quorvel
