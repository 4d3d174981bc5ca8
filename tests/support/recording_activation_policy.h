#pragma once

#include "platform/activation_policy.h"

#include <QList>

namespace quorvel::testsupport {

// Records every policy the code under test sets.
class RecordingActivationPolicy final : public ActivationPolicy {
public:
    void setPolicy(Policy policy) override { policies.append(policy); }

    QList<Policy> policies;
};

} // namespace quorvel::testsupport
