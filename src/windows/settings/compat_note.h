#pragma once

#include <QString>

#include <optional>

namespace quorvel {

// The settings window's note on an installed Claude whose version differs from the one this app was tested with.
struct CompatNote {
    bool newer = false;
    // The symbol shown before the text.
    QString symbol;
    QString text;
};

// The note for the installed Claude's short version; none when no Claude is installed or its version compares equal
// to the tested one.
std::optional<CompatNote> compatNote(const std::optional<QString>& installedVersion);

} // namespace quorvel
