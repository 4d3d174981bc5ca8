#pragma once

#include "platform/prompter.h"

#include <QPointer>
#include <QWidget>

namespace quorvel {

// Asks with a message box that has exactly the buttons of the request. Only the request's default button answers
// Return, so a question without one never confirms by Return; Escape presses the request's cancel button or, without
// one, closes the box with no answer. With a window the box is modal to that window alone; without one, to the app.
class DialogPrompter final : public Prompter {
public:
    explicit DialogPrompter(QWidget* window = nullptr);

    int ask(const AlertRequest& request) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace quorvel
