#pragma once

#include <QList>

#include <functional>
#include <utility>

namespace quorvel {

struct Profile;

// A call into a part of the app that is built on top of this layer. It does nothing until that part installs
// itself.
template <typename... Args> class Hook final {
public:
    void install(std::function<void(Args...)> function) { m_function = std::move(function); }
    void operator()(Args... args) const {
        if (m_function)
            m_function(args...);
    }

private:
    std::function<void(Args...)> m_function;
};

// The calls the profiles layer makes upwards.
struct Hooks final {
    // Cloud sync: a synced value changed here and should be pushed. Never fails.
    Hook<> noteLocalChange;
    // Global hot keys: register (true) or remove (false) the profile shortcuts.
    Hook<bool> setHotKeysEnabled;
    // Shell commands: rewrite the wrappers of these profiles, after a sync replaced the list. Never fails.
    Hook<const QList<Profile>&> syncShellWrappers;

    // The hooks of the running app, where the later parts install themselves.
    static Hooks& shared();
};

} // namespace quorvel
