#pragma once

#include "platform/window_activation.h"

#include <QList>

namespace quorvel::testsupport {

// Window focus as the test scripts it; records which processes were asked to come to the front.
class FakeWindowActivation final : public WindowActivation {
public:
    std::optional<qint32> active;
    QList<qint32> activated;

    std::optional<qint32> activeProcess() override { return active; }
    bool activateProcess(qint32 pid) override {
        activated.append(pid);
        return true;
    }
};

} // namespace quorvel::testsupport
