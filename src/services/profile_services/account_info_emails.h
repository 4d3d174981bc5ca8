#pragma once

#include "services/profile_services/profile_services.h"

namespace quorvel {

class AccountInfo;

// The account addresses the app finds in the profiles' Desktop folders, as the menu-bar window asks for them.
class AccountInfoEmails final : public AccountEmails {
    Q_OBJECT

public:
    explicit AccountInfoEmails(AccountInfo& info, QObject* parent = nullptr);

    std::optional<QString> email(const QString& desktopDir) override;

private:
    AccountInfo& m_info;
};

} // namespace quorvel
