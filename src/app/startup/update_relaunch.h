#pragma once

namespace quorvel {

class AppDelegate;
class UpdateManager;

// The relaunch after an update leaves the app the way every quit does: open sheets end at once, and the quit that
// follows waits for a running copy of profile data, whose rollback must run before the app ends.
void connectUpdateRelaunch(UpdateManager& updates, AppDelegate& delegate);

} // namespace quorvel
