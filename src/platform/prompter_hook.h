#pragma once

#include "platform/prompter.h"

#include <functional>
#include <utility>

namespace quorvel {

// The app's prompter, reachable before the app has built its dialogs: until a prompter is installed every
// question answers -1, as a dialog closed without a choice.
class PrompterHook final : public Prompter {
public:
    static PrompterHook& shared();

    // The prompter that answers from now on; it must outlive the hook or be uninstalled with nullptr.
    void install(Prompter* prompter) { m_prompter = prompter; }
    // Runs before every question is put to the installed prompter (a question waits in a loop of its own, which
    // can answer what the main loop would).
    void setBeforeAsking(std::function<void()> beforeAsking) { m_beforeAsking = std::move(beforeAsking); }
    int ask(const AlertRequest& request) override {
        if (!m_prompter)
            return -1;
        if (m_beforeAsking)
            m_beforeAsking();
        return m_prompter->ask(request);
    }

private:
    Prompter* m_prompter = nullptr;
    std::function<void()> m_beforeAsking;
};

} // namespace quorvel
