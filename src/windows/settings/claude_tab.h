#pragma once

#include "windows/settings/settings_services.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace quorvel {

// The "Claude" tab: the installed Claude against the tested version, the routing of sign-in links and the shell line.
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
    QLabel* m_installed = nullptr;
    QWidget* m_note = nullptr;
    QLabel* m_noteSymbol = nullptr;
    QLabel* m_noteText = nullptr;
    QCheckBox* m_signInLinks = nullptr;
    QLabel* m_shellLine = nullptr;
    QPushButton* m_copy = nullptr;
    bool m_copied = false;
};

} // namespace quorvel
