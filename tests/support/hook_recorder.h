#pragma once

#include "profiles/hooks.h"

#include <QList>

namespace quorvel::testsupport {

// Hooks of a test's own, installed with recorders: how often a local change was noted and every hot-key switch.
struct HookRecorder final {
    HookRecorder() {
        hooks.noteLocalChange.install([this] { ++localChanges; });
        hooks.setHotKeysEnabled.install([this](bool on) { hotKeys.append(on); });
    }
    HookRecorder(const HookRecorder&) = delete;
    HookRecorder& operator=(const HookRecorder&) = delete;

    Hooks hooks;
    int localChanges = 0;
    QList<bool> hotKeys;
};

} // namespace quorvel::testsupport
