#pragma once

#include "platform/login_item.h"

#include <QString>

namespace quorvel {

// The login item as a freedesktop autostart entry, "quorvel.desktop" in the user's autostart folder.
class XdgLoginItem final : public LoginItem {
public:
    // entryPath defaults to $XDG_CONFIG_HOME/autostart/quorvel.desktop (~/.config when unset); the entry starts
    // executable.
    explicit XdgLoginItem(QString executable, QString entryPath = {});

    QString entryPath() const { return m_entryPath; }

    void registerItem() override;
    void unregisterItem() override;
    Status status() const override;

private:
    QString m_executable;
    QString m_entryPath;
};

} // namespace quorvel
