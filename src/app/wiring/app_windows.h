#pragma once

#include "app/shell/app_shell.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class AccountEmails;
class DesktopServices;
class Engine;
class KeepAwakeControl;
class ProfileRunner;
class SetupPanels;
class WindowRouter;

// The objects every window of the app is built over, beside the shared store, settings, sync, updates and the
// app's prompter. The desktop, the terminal, the Dock restart and the file panels are the app's edge to the system,
// so they are given rather than reached for.
struct AppWindowServices {
    Engine& engine;
    ProfileRunner& runner;
    KeepAwakeControl& keepAwake;
    AccountEmails& emails;
    DesktopServices& desktop;
    std::function<void()> restartDock;
    std::function<void(const Profile&)> openInTerminal;
    std::function<void()> quitApp;
    // The setup window's file panels and name question.
    SetupPanels& setupPanels;
    // The import flows' folder chooser, opened at the directory with the message; none when cancelled.
    std::function<std::optional<QString>(const QString& directory, const QString& message)> chooseFolder;
};

// The settings window over the shared objects; every change of the engine draws it anew.
std::unique_ptr<QWidget> createSettingsWindowContent(const AppWindowServices& services);

// Registers the main, setup and settings windows with the router, and lets the engine's requests to bring the app
// to the front raise the main window, where its notices show.
void registerAppWindows(WindowRouter& router, const AppWindowServices& services);

// What the shell's menu-bar window is built over.
ShellServices appShellServices(const AppWindowServices& services);

} // namespace quorvel
