/*
 * Counts a profile's set-up items and keeps the latest result for display. recount hands the work
 * to a pool; its completion step alone changes the stored counts and emits the signals.
 */
#include "setup/summary/setup_counts.h"

#include "platform/background.h"
#include "setup/agents/agent_files.h"
#include "setup/mcp/mcp_config.h"
#include "setup/mcp/mcp_target.h"

namespace quorvel {

SetupCounts countItems(const Profile& profile) {
    return SetupCounts{
        .agents = int(listFiles(profile.codeDir, SetupKind::agents).size()),
        .commands = int(listFiles(profile.codeDir, SetupKind::commands).size()),
        .mcp = int(readMCPConfig(mcpConfigURL(profile, MCPTarget::code)).servers.size()),
    };
}

SetupCounter::SetupCounter(Count count, QObject* parent) : QObject(parent), m_count(std::move(count)) {}

void SetupCounter::recount(const Profile& profile) {
    const quint64 number = ++m_started;
    runInPool(
        abandonablePool(), this, [count = m_count, profile] { return count(profile); },
        [this, number](const SetupCounts& counts) {
            // If counts 1 and 2 start and 2 ends first, m_applied is 2 and the late result of 1 is
            // passed over.
            if (number > m_applied) {
                m_applied = number;
                if (counts != m_counts) {
                    m_counts = counts;
                    emit countsChanged();
                }
            }
            emit countFinished();
        });
}

} // namespace quorvel
