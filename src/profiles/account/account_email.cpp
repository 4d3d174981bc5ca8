#include "profiles/account/account_email.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace quorvel {

std::optional<QString> emailAfterAccountId(QByteArrayView bytes, QByteArrayView accountId) {
    // An empty id would match everywhere and never move the search on.
    if (accountId.isEmpty())
        return std::nullopt;
    static constexpr qsizetype windowSize = 400;
    // One per thread: scans of several folders run at once.
    static thread_local const QRegularExpression address(
        QStringLiteral(R"([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})"));

    const char* const start = bytes.data();
    const char* const end = start + bytes.size();
    const char* at = start;
    while (const auto* hit = static_cast<const char*>(
               ::memmem(at, std::size_t(end - at), accountId.data(), std::size_t(accountId.size())))) {
        at = hit + accountId.size();
        const QString window = QString::fromUtf8(at, std::min<qsizetype>(windowSize, end - at));
        if (!window.contains(QLatin1String("email_address")))
            continue;
        const QRegularExpressionMatch match = address.match(window);
        if (match.hasMatch())
            return match.captured();
    }
    return std::nullopt;
}

} // namespace quorvel
