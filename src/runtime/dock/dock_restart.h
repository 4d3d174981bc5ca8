#pragma once

// Restarting the Dock so that it reads its list again and draws fresh icons.
namespace quorvel {

// Removes the Dock's icon cache and ends this user's running Dock, the application whose bundle identifier is
// "com.apple.dock", without waiting for it; the system starts the Dock again. Nothing else is ended, whatever its
// name. Failures are ignored: where no Dock runs, there is nothing to end.
void restartDock();

// How many times restartDock ran in this process, so that callers' tests can see restarts happen (or not).
int dockRestartCount();

} // namespace quorvel
