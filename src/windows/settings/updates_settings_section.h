#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace quorvel {

class Clock;
class UpdateManager;

// The settings section of the app's updates: its version, and when updates are configured the automatic-check
// switch, the date of the last check, "Check Now" and what the check the user started found. Binds to the manager and
// forwards the user's intents.
class UpdatesSettingsSection final : public QWidget {
    Q_OBJECT

public:
    UpdatesSettingsSection(UpdateManager& updates, Clock& clock, QWidget* parent = nullptr);

private:
    void refresh();

    UpdateManager& m_updates;
    Clock& m_clock;
    QCheckBox* m_automaticChecks = nullptr;
    QLabel* m_lastCheck = nullptr;
    QPushButton* m_checkNow = nullptr;
    // What the check the user started found, or why no check can run.
    QLabel* m_checkResult = nullptr;
    QTimer* m_relativeDateTimer = nullptr;
};

} // namespace quorvel
