#pragma once

namespace quorvel {

class DesktopServices;
class ProfileStore;
class Prompter;
class SetupPanels;

// What the setup window and its panes use of the app: the profiles, questions, file panels and the desktop.
struct SetupServices {
    ProfileStore& store;
    Prompter& prompter;
    SetupPanels& panels;
    DesktopServices& desktop;
};

} // namespace quorvel
