#include "platform/linux/xdg_login_item.h"

#include "platform/file_ops.h"

#include <QCoreApplication>
#include <QMap>
#include <QStandardPaths>

namespace quorvel {
namespace {

// One argument of an Exec line: quoted, with the characters the quoting reserves escaped, then escaped once more
// as a desktop-entry string value, and "%" doubled so it is not taken for a field code.
QString execArgument(const QString& argument) {
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted = u'"' + quoted + u'"';
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    return quoted;
}

// The keys of the "[Desktop Entry]" group.
QMap<QString, QString> desktopEntryKeys(const QByteArray& content) {
    QMap<QString, QString> keys;
    bool inEntry = false;
    for (const QByteArray& rawLine : content.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inEntry && !line.startsWith(u'#') && equals > 0)
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

} // namespace

XdgLoginItem::XdgLoginItem(QString executable, QString entryPath)
    : m_executable(std::move(executable)), m_entryPath(std::move(entryPath)) {
    if (m_entryPath.isEmpty())
        m_entryPath = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      QStringLiteral("/autostart/quorvel.desktop");
}

void XdgLoginItem::registerItem() {
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Quorvel\n"
                                         "Exec=%1\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(execArgument(m_executable));
    files::createFolders(m_entryPath.left(m_entryPath.lastIndexOf(u'/')));
    files::writeAtomically(m_entryPath, entry.toUtf8());
}

void XdgLoginItem::unregisterItem() {
    if (files::exists(m_entryPath, files::Links::DoNotFollow))
        files::removeItem(m_entryPath);
}

LoginItem::Status XdgLoginItem::status() const {
    const std::optional<QByteArray> content = files::readAll(m_entryPath);
    if (!content)
        return Status::notRegistered;
    const QMap<QString, QString> keys = desktopEntryKeys(*content);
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
