#pragma once

#include "platform/clock.h"

#include <QString>
#include <QtGlobal>

// The tokens a profile's Claude Code used today and in the last seven calendar days, read from its logs.
namespace quorvel::TokenUsage {

struct Totals {
    qint64 todayOutput = 0;
    qint64 todayInput = 0;
    qint64 weekOutput = 0;
    qint64 weekInput = 0;

    friend bool operator==(const Totals&, const Totals&) = default;
};

// Adds up the "jsonl" logs below codeDir's "projects" folder. "Today" starts at local midnight of the clock's zone,
// "the week" at local midnight six calendar days earlier. Reads only, never fails: what cannot be read is left out.
// May take long on large logs, so callers run it in the background; it touches no shared state.
Totals scan(const QString& codeDir, const Clock& clock = Clock::system());

} // namespace quorvel::TokenUsage
