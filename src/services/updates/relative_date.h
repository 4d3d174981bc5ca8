#pragma once

#include <QDateTime>
#include <QString>

namespace quorvel {

// A moment relative to now, as people say it: "just now", "5 minutes ago", "in 2 hours", "3 days ago".
QString relativeDateText(const QDateTime& date, const QDateTime& now);

} // namespace quorvel
