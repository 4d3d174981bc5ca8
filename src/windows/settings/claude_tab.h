#pragma once

#include "windows/settings/settings_services.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace quorvel {

class ElidedLabel;
class WrappingLabel;

// The "Claude" tab: the installed Claude against the tested version, the routing of sign-in links and the shell line.
// However long the installed version, the tab keeps the window's width: the version shortens in the middle, whole in
// its tooltip, and the note that quotes it wraps inside the version where a line has no room for it.
class ClaudeTab final : public QWidget {
    Q_OBJECT

public:
    ClaudeTab(const SettingsServices& services, QWidget* parent = nullptr);

    // Reads the installed Claude and the switch again and builds the shell line anew.
    void refresh();

    // Puts the shell line on the clipboard as plain text; the button reads "Copied" from then on.
    void copyShellLine();

private:
    const SettingsServices& m_services;
    ElidedLabel* m_installed = nullptr;
    QWidget* m_note = nullptr;
    QLabel* m_noteSymbol = nullptr;
    WrappingLabel* m_noteText = nullptr;
    QCheckBox* m_signInLinks = nullptr;
    QLabel* m_shellLine = nullptr;
    QPushButton* m_copy = nullptr;
    bool m_copied = false;
};

} // namespace quorvel
