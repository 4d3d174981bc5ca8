#pragma once

#include "platform/prompter.h"

namespace quorvel {

// The app's prompter, reachable before the app has built its dialogs: until a prompter is installed every
// question answers -1, as a dialog closed without a choice.
class PrompterHook final : public Prompter {
public:
    static PrompterHook& shared();

    // The prompter that answers from now on; it must outlive the hook or be uninstalled with nullptr.
    void install(Prompter* prompter) { m_prompter = prompter; }
    int ask(const AlertRequest& request) override { return m_prompter ? m_prompter->ask(request) : -1; }

private:
    Prompter* m_prompter = nullptr;
};

} // namespace quorvel
