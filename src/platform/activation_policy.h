#pragma once

#include <memory>

namespace quorvel {

// Whether the app presents itself as a regular app or lives in the menu bar only.
class ActivationPolicy {
public:
    enum class Policy {
        regular,   // its windows have a taskbar entry and an app menu
        accessory, // menu bar only: its windows get no taskbar entry
    };

    ActivationPolicy() = default;
    virtual ~ActivationPolicy() = default;
    ActivationPolicy(const ActivationPolicy&) = delete;
    ActivationPolicy& operator=(const ActivationPolicy&) = delete;

    virtual void setPolicy(Policy policy) = 0;
};

// The policy over this app's windows. Needs the application object.
std::unique_ptr<ActivationPolicy> createActivationPolicy();

} // namespace quorvel
