#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// A modal question with named buttons, as an alert or a confirmation asks it.
struct AlertRequest {
    QString message;         // the first, bold line
    QString informativeText; // the explanation below it; may be empty
    QStringList buttons;     // in the order shown, the first one leftmost in the reading order of the dialog
    int defaultButton = 0;   // the button Return presses; -1 for none, so Return never confirms a destructive act
    int cancelButton = -1;   // the button Escape and closing the dialog press; -1 for none
    bool warning = false;    // shown with the warning icon (destructive or irreversible actions)
};

// Asks the user. The app installs the dialogs; tests queue answers, so no nested event loop runs in them.
class Prompter {
public:
    Prompter() = default;
    virtual ~Prompter() = default;
    Prompter(const Prompter&) = delete;
    Prompter& operator=(const Prompter&) = delete;

    // The index of the button pressed, or -1 when the dialog closed without one.
    virtual int ask(const AlertRequest& request) = 0;
};

} // namespace quorvel
