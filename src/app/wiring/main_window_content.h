#pragma once

#include <QWidget>

#include <memory>

namespace quorvel {

class RootView;
class WindowRouter;
struct AppWindowServices;
struct RootViewParts;

// The main window's content over the app's shared objects: the store, the engine (through the runner and its
// notice), the account addresses, the user defaults, the desktop and the terminal. Its Settings link opens the
// router's settings window. Parts not given are the app's own: the import suggestion card with the "+" menu's import
// entries, and the copy progress card.
std::unique_ptr<RootView> createMainWindowContent(const AppWindowServices& app, WindowRouter& router,
                                                  RootViewParts parts);

} // namespace quorvel
