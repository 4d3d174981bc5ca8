#include "profiles/account/account_email.h"

#include "platform/byte_search.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorvel {

std::optional<QString> emailAfterAccountId(QByteArrayView bytes, QByteArrayView accountId) {
    // An empty id would match everywhere and never move the search on.
    if (accountId.isEmpty())
        return std::nullopt;
    static constexpr qsizetype windowSize = 400;
    // One per thread: scans of several folders run at once.
    static thread_local const QRegularExpression address(
        QStringLiteral(R"([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})"));

    const ByteFinder finder(accountId);
    for (qsizetype found = finder.indexIn(bytes); found >= 0; found = finder.indexIn(bytes, found)) {
        found += accountId.size();
        const QString window = QString::fromUtf8(bytes.sliced(found, std::min(windowSize, bytes.size() - found)));
        if (!window.contains(QLatin1String("email_address")))
            continue;
        const QRegularExpressionMatch match = address.match(window);
        if (match.hasMatch())
            return match.captured();
    }
    return std::nullopt;
}

} // namespace quorvel
