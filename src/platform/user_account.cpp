#include "platform/user_account.h"

#include <QFile>

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace quorvel::account {
namespace {

std::function<std::optional<QString>()>& lookupSlot() {
    static std::function<std::optional<QString>()> lookup;
    return lookup;
}

// The text of one field of the user database's entry for us; none when it is empty or there is no entry.
std::optional<QString> readDatabase(char* passwd::*field) {
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? std::size_t(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // The entry's text may be longer than the size suggested; the buffer grows until it fits.
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < 1024 * 1024)
        buffer.resize(buffer.size() * 2);
    if (!found || !(found->*field) || !*(found->*field))
        return std::nullopt;
    return QFile::decodeName(found->*field);
}

} // namespace

std::optional<QString> databaseHome() {
    return lookupSlot() ? lookupSlot()() : readDatabase(&passwd::pw_dir);
}

std::optional<QString> databaseShell() {
    return readDatabase(&passwd::pw_shell);
}

namespace detail {
void setDatabaseHome(std::function<std::optional<QString>()> lookup) {
    lookupSlot() = std::move(lookup);
}
} // namespace detail

} // namespace quorvel::account
