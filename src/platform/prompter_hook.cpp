/*
 * Provides the one hook the process shares, built on first use.
 */
#include "platform/prompter_hook.h"

namespace quorvel {

PrompterHook& PrompterHook::shared() {
    static PrompterHook hook;
    return hook;
}

} // namespace quorvel
