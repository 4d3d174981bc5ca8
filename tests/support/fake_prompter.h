#pragma once

#include "platform/prompter.h"

#include <QList>

namespace quorvel::testsupport {

// Records every question and answers from the queue the test filled; an empty queue answers -1 (closed).
class FakePrompter final : public Prompter {
public:
    int ask(const AlertRequest& request) override {
        asked.append(request);
        return answers.isEmpty() ? -1 : answers.takeFirst();
    }

    QList<int> answers;
    QList<AlertRequest> asked;
};

} // namespace quorvel::testsupport
