#pragma once

#include "profiles/profile.h"

#include <QWidget>
#include <QUuid>

class QLabel;

namespace quorvel {

class SetupCounter;

// The rows of the "Claude setup" section of a profile page: how many agents, commands and Claude Code MCP servers the
// profile has, and the button that opens its setup window. The counts are made in the background when the section is
// first shown, when the profile's Claude Code folder changes, and whenever a window of the app is activated, so coming
// back from the setup window shows what was added there.
class SetupSection final : public QWidget {
    Q_OBJECT

public:
    explicit SetupSection(const Profile& profile, QWidget* parent = nullptr);
    ~SetupSection() override;

    // The page's new value of its profile; a changed Claude Code folder is counted again.
    void setProfile(const Profile& profile);
    SetupCounter& counter() { return *m_counter; }

signals:
    // "Manage Agents, MCP, CLAUDE.md & Settings…": the page opens the profile's setup window (WindowRouter::openSetup).
    void openSetupRequested(const QUuid& profile);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    Profile m_profile;
    SetupCounter* m_counter;
    QLabel* m_agents;
    QLabel* m_commands;
    QLabel* m_mcp;
    bool m_shown = false;
};

} // namespace quorvel
