/*
 * Holds the program's single hook set, built on the first call.
 */
#include "profiles/hooks.h"

namespace quorvel {

Hooks& Hooks::shared() {
    static Hooks hooks;
    return hooks;
}

} // namespace quorvel
