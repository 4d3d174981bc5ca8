#pragma once

#include <QString>

#include <functional>
#include <optional>

// What the user database says of the user this process runs as, whatever its environment says.
namespace quorvel::account {

// The home folder the user database names; none when it names none.
std::optional<QString> databaseHome();

// The login shell the user database names; none when it names none (a login then runs /bin/sh).
std::optional<QString> databaseShell();

namespace detail {
// Tests stand in for the user database, whose home folder is the real one; an empty function restores it.
void setDatabaseHome(std::function<std::optional<QString>()> lookup);
} // namespace detail

} // namespace quorvel::account
