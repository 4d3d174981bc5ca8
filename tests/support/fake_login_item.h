#pragma once

#include "platform/error.h"
#include "platform/login_item.h"

#include <QStringList>

namespace quorvel::testsupport {

// Records the calls and reports the status the test scripted. Registering enables the item unless the test made
// it require approval; either call may be scripted to fail.
class FakeLoginItem final : public LoginItem {
public:
    void registerItem() override {
        calls.append(QStringLiteral("register"));
        if (fail)
            throw Error(1, QStringLiteral("The operation couldn’t be completed."));
        if (current != Status::requiresApproval)
            current = Status::enabled;
    }
    void unregisterItem() override {
        calls.append(QStringLiteral("unregister"));
        if (fail)
            throw Error(1, QStringLiteral("The operation couldn’t be completed."));
        current = Status::notRegistered;
    }
    Status status() const override { return current; }

    Status current = Status::notRegistered;
    bool fail = false;
    QStringList calls;
};

} // namespace quorvel::testsupport
