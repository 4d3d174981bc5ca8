#pragma once

#include "windows/setup/setup_services.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class QLabel;

namespace quorvel {

class SetupSheet;

// The content of a profile's setup window: its setup sheet, titled with the profile's current name, or "Profile not
// found" once the profile is gone or when the window has no profile.
class SetupWindow final : public QWidget {
    Q_OBJECT

public:
    // A window over services the caller owns.
    SetupWindow(std::optional<QUuid> id, const SetupServices& services, QWidget* parent = nullptr);
    ~SetupWindow() override;

    // The sheet while the profile exists; null otherwise.
    SetupSheet* sheet() const;

private:
    void build();
    void refresh();

    std::optional<QUuid> m_id;
    SetupServices m_services;
    QPointer<SetupSheet> m_sheet;
    QLabel* m_notFound = nullptr;
};

} // namespace quorvel
