#pragma once

#include "windows/setup/setup_services.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace quorvel {

class SetupSheet;

// The content of a profile's setup window: its setup sheet, titled with the profile's current name, or "Profile not
// found" once the profile is gone or when the window has no profile.
class SetupWindow final : public QWidget {
    Q_OBJECT

public:
    // The app's window: questions as dialogs on this window, file dialogs and the desktop's services.
    SetupWindow(std::optional<QUuid> id, ProfileStore& store, QWidget* parent = nullptr);
    // A window over services the caller owns.
    SetupWindow(std::optional<QUuid> id, const SetupServices& services, QWidget* parent = nullptr);
    ~SetupWindow() override;

    // The sheet while the profile exists; null otherwise.
    SetupSheet* sheet() const;

private:
    struct OwnServices;
    void build();
    void refresh();

    std::unique_ptr<OwnServices> m_own;
    std::optional<QUuid> m_id;
    SetupServices m_services;
    QPointer<SetupSheet> m_sheet;
    QLabel* m_notFound = nullptr;
};

} // namespace quorvel
