/*
 * Answers lookups straight from the AccountInfo it is given and relays that object's
 * emailsChanged, so the AccountInfo must outlive this adapter.
 */
#include "services/profile_services/account_info_emails.h"

#include "profiles/account/account_info.h"

namespace quorvel {

AccountInfoEmails::AccountInfoEmails(AccountInfo& info, QObject* parent) : AccountEmails(parent), m_info(info) {
    connect(&m_info, &AccountInfo::emailsChanged, this, &AccountEmails::emailsChanged);
}

std::optional<QString> AccountInfoEmails::email(const QString& desktopDir) {
    return m_info.email(desktopDir);
}

} // namespace quorvel
