#pragma once

#include "windows/settings/settings_services.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace quorvel {

// The "iCloud" tab: the sync switch and, while sync is on, its status, the time of the last sync and "Sync Now".
class ICloudTab final : public QWidget {
    Q_OBJECT

public:
    ICloudTab(const SettingsServices& services, QWidget* parent = nullptr);

    void refresh();

private:
    const SettingsServices& m_services;
    QCheckBox* m_enabled = nullptr;
    QWidget* m_statusRow = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_lastSync = nullptr;
    QTimer* m_relativeDateTimer = nullptr;
};

} // namespace quorvel
