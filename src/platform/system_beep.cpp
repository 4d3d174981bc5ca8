/*
 * Forwards each beep to one process-wide callback, held in a function-local static so that it
 * exists before its first use.
 */
#include "platform/system_beep.h"

namespace quorvel {
namespace {

std::function<void()>& handler() {
    static std::function<void()> current;
    return current;
}

} // namespace

void systemBeep() {
    if (handler())
        handler()();
}

void setSystemBeepHandler(std::function<void()> newHandler) {
    handler() = std::move(newHandler);
}

} // namespace quorvel
