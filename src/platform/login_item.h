#pragma once

#include <memory>

namespace quorvel {

// The app's own entry among the programs the desktop starts at login.
class LoginItem {
public:
    enum class Status {
        enabled,          // registered and started at login
        notRegistered,    // no entry
        requiresApproval, // an entry exists but the user turned it off in the desktop's settings
    };

    LoginItem() = default;
    virtual ~LoginItem() = default;
    LoginItem(const LoginItem&) = delete;
    LoginItem& operator=(const LoginItem&) = delete;

    // Adds or enables the entry; throws Error when it cannot be written.
    virtual void registerItem() = 0;
    // Removes the entry; throws Error when it cannot be removed.
    virtual void unregisterItem() = 0;
    virtual Status status() const = 0;
};

// The login item that starts this app's own executable.
std::unique_ptr<LoginItem> createLoginItem();

} // namespace quorvel
