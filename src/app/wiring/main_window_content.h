#pragma once

#include <QWidget>

#include <memory>

namespace quorvel {

class NoticeBoard;
class PendingNotices;
class RootView;
class WindowRouter;
struct AppWindowServices;
struct RootViewParts;

// The main window's content over the app's shared objects: the store, the engine (through the runner and its
// notice), the account addresses, the user defaults, the desktop and the terminal. Its Settings link opens the
// router's settings window. Parts not given are the app's own: the import suggestion card with the "+" menu's import
// entries, and the copy progress card.
// The notice the main window shows, the engine's, kept as long as the app runs: the window comes and goes.
NoticeBoard& appNoticeBoard();
// The notices queued behind it until the main window has shown them, with what became of the profile store's file;
// made at the first call, which the app makes at its start.
PendingNotices& appPendingNotices();

std::unique_ptr<RootView> createMainWindowContent(const AppWindowServices& app, WindowRouter& router,
                                                  RootViewParts parts);

} // namespace quorvel
