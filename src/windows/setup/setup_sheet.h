#pragma once

#include "profiles/profile.h"
#include "windows/setup/setup_services.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace quorvel {

class ElidedLabel;
class ProfileBadge;
class SegmentedPicker;

// The tabs of a setup window, in the order the picker shows them.
enum class SetupTab { agents, commands, mcp, memory, settings };

QList<SetupTab> allSetupTabs();
// The segment's title, which also identifies the tab.
QString rawValue(SetupTab tab);
QString tabSymbol(SetupTab tab);

// The tabbed editor of one profile's Claude Code set-up. Each change of tab builds the tab's pane afresh, so what
// the old pane had not saved is dropped; a new value of the profile (a rename) keeps the pane.
class SetupSheet final : public QWidget {
    Q_OBJECT

public:
    SetupSheet(const Profile& profile, const SetupServices& services, QWidget* parent = nullptr);

    const Profile& profile() const { return m_profile; }
    void setProfile(const Profile& profile);

    SetupTab tab() const { return m_tab; }
    void setTab(SetupTab tab);
    // The pane of the selected tab.
    QWidget* pane() const { return m_pane; }

signals:
    // "Done" or Escape.
    void doneRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showPane();

    Profile m_profile;
    SetupServices m_services;
    SetupTab m_tab = SetupTab::agents;
    ProfileBadge* m_badge;
    ElidedLabel* m_name;
    SegmentedPicker* m_picker;
    QWidget* m_pane = nullptr;
};

} // namespace quorvel
