#include "platform/linux/xdg_login_item.h"

#include "platform/file_ops.h"
#include "platform/linux/desktop_entry.h"
#include "platform/menu_entries.h"

#include <QCoreApplication>
#include <QMap>
#include <QStandardPaths>

namespace quorvel {

XdgLoginItem::XdgLoginItem(QString executable, QString entryPath)
    : m_executable(std::move(executable)), m_entryPath(std::move(entryPath)) {
    if (m_entryPath.isEmpty())
        m_entryPath = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      QStringLiteral("/autostart/quorvel.desktop");
}

void XdgLoginItem::registerItem() {
    // Through a link at a plain path, which a desktop runs wherever the app lies (a "%" or "(" in the app's own path
    // keeps some from starting it).
    const QString program = menu::linkProgram(QStringLiteral("quorvel-login"), m_executable);
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Quorvel\n"
                                         "Exec=%1\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(desktop::execArgument(program));
    files::createFolders(m_entryPath.left(m_entryPath.lastIndexOf(u'/')));
    files::writeAtomicallyWhenChanged(m_entryPath, entry.toUtf8());
}

void XdgLoginItem::unregisterItem() {
    if (files::exists(m_entryPath, files::Links::DoNotFollow))
        files::removeItem(m_entryPath);
    files::tryRemoveItem(menu::programLink(QStringLiteral("quorvel-login")));
}

LoginItem::Status XdgLoginItem::status() const {
    const std::optional<QByteArray> content = files::readAll(m_entryPath, files::readLimit::desktopEntry);
    if (!content)
        return Status::notRegistered;
    const QMap<QString, QString> keys = desktop::entryKeys(*content);
    // "Hidden" is how a desktop deletes an entry that may also exist system-wide.
    if (keys.value(QStringLiteral("Type")) != QStringLiteral("Application") ||
        keys.value(QStringLiteral("Exec")).isEmpty() || keys.value(QStringLiteral("Hidden")) == QStringLiteral("true"))
        return Status::notRegistered;
    // The desktop's startup settings switch an entry off this way; only the user can switch it on there.
    if (keys.value(QStringLiteral("X-GNOME-Autostart-enabled")) == QStringLiteral("false"))
        return Status::requiresApproval;
    return Status::enabled;
}

std::unique_ptr<LoginItem> createLoginItem() {
    return std::make_unique<XdgLoginItem>(QCoreApplication::applicationFilePath());
}

} // namespace quorvel
