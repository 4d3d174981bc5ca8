#pragma once

#include "profiles/profile.h"

#include <QObject>

#include <functional>

namespace quorvel {

// How much Claude Code set-up a profile has: its agent and command files and its Claude Code MCP servers. Claude
// Desktop's servers are not counted.
struct SetupCounts {
    int agents = 0;
    int commands = 0;
    int mcp = 0;

    friend bool operator==(const SetupCounts&, const SetupCounts&) = default;
};

// Reads the profile's folders and ".claude.json"; missing or unreadable ones count as empty. Slow: every Markdown
// file is parsed, so callers run it in the background.
SetupCounts countItems(const Profile& profile);

// The counts shown for one profile, recounted in the background on request, in the pool the app's end does not wait
// for. Counts run side by side and are not cancelled; the result of the most recently started count that has
// finished wins, so a slow older count that ends after a newer one never brings back stale numbers, and a count that
// ends after its counter is gone is dropped.
class SetupCounter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int agents READ agents NOTIFY countsChanged)
    Q_PROPERTY(int commands READ commands NOTIFY countsChanged)
    Q_PROPERTY(int mcp READ mcp NOTIFY countsChanged)

public:
    using Count = std::function<SetupCounts(const Profile&)>;

    // count is countItems unless a test passes its own.
    explicit SetupCounter(Count count = countItems, QObject* parent = nullptr);

    const SetupCounts& counts() const { return m_counts; }
    int agents() const { return m_counts.agents; }
    int commands() const { return m_counts.commands; }
    int mcp() const { return m_counts.mcp; }

    // Starts a count of a copy of the profile; the counts change when it finishes.
    void recount(const Profile& profile);

signals:
    void countsChanged();
    // A count finished, whether or not its result was taken.
    void countFinished();

private:
    Count m_count;
    SetupCounts m_counts;
    quint64 m_started = 0;
    quint64 m_applied = 0;
};

} // namespace quorvel
