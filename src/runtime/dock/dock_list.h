#pragma once

#include <QVariantList>

#include <functional>

// Reading and writing the Dock's list of pinned apps, "persistent-apps" in the preferences domain "com.apple.dock".
// An empty list always means the read failed: nothing is ever written on top of one.
namespace quorvel {

inline constexpr const char* dockDomainName = "com.apple.dock";
inline constexpr const char* dockAppsKey = "persistent-apps";

// The longer of the two readings, the preferences domain and the "defaults" tool's export; on equal length the
// preferences. Possibly empty.
QVariantList currentDockApps();

// The list as the "defaults" tool exports it; empty when the tool cannot run or prints no such list.
QVariantList readDockViaDefaults();

// Backs up the current list, writes the new one and reads it back. When the read-back holds as many tiles as were
// written, the Dock restarts and the answer is true; otherwise the list read before is put back and the answer is
// false. A write the preferences file refuses answers false at once and restarts nothing; so does an empty list,
// which is never written.
bool writeDockApps(const QVariantList& apps);

// Runs between a write and its read-back. Tests use it to play a Dock that drops or rewrites the list meanwhile;
// an empty function removes it.
void setDockReadBackHook(std::function<void()> hook);

} // namespace quorvel
