#pragma once

#include "platform/prompter.h"

#include <QList>

#include <functional>
#include <utility>

namespace quorvel::testsupport {

// Records every question and answers from the queue the test filled; an empty queue answers -1 (closed). While the
// next question is up, whileAsking runs once, as what a modal dialog's own event loop delivers meanwhile would (another
// open of a profile, a link handed over).
class FakePrompter final : public Prompter {
public:
    int ask(const AlertRequest& request) override {
        asked.append(request);
        if (whileAsking)
            std::exchange(whileAsking, {})();
        return answers.isEmpty() ? -1 : answers.takeFirst();
    }

    QList<int> answers;
    QList<AlertRequest> asked;
    std::function<void()> whileAsking;
};

} // namespace quorvel::testsupport
