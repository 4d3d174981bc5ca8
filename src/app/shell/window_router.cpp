/*
 * The open calls differ only in the key, title, size and builder they pass to open(), which reuses
 * the window stored under that key or builds one. Windows delete themselves on closing; the
 * QPointers in m_windows then read as null, so a later open builds again and overwrites the stale
 * entry. While no window is open for a key, its content has to be registered first, or the call
 * returns false.
 */
#include "app/shell/window_router.h"

namespace quorvel {
namespace {

const QString mainKey = QStringLiteral("main");
const QString settingsKey = QStringLiteral("settings");

QString setupKey(const QUuid& profile) {
    return QStringLiteral("setup/") + profile.toString(QUuid::WithoutBraces);
}

} // namespace

WindowRouter::WindowRouter(QObject* parent) : QObject(parent) {}

void WindowRouter::setMainContent(Content content) {
    m_mainContent = std::move(content);
}

void WindowRouter::setSettingsContent(Content content) {
    m_settingsContent = std::move(content);
}

void WindowRouter::setSetupContent(SetupContent content) {
    m_setupContent = std::move(content);
}

bool WindowRouter::openMain() {
    return open(mainKey, QStringLiteral("Quorvel"), {}, m_mainContent);
}

bool WindowRouter::openSettings() {
    return open(settingsKey, QStringLiteral("Quorvel Settings"), {}, m_settingsContent);
}

bool WindowRouter::openSetup(const QUuid& profile) {
    // The lambda below is never empty, so open() could not notice a missing builder, and calling
    // the empty function would throw.
    if (!m_setupContent)
        return false;
    return open(setupKey(profile), QStringLiteral("Claude setup"), QSize(960, 560),
                [this, profile] { return m_setupContent(profile); });
}

QWidget* WindowRouter::window(const QString& key) const {
    return m_windows.value(key);
}

bool WindowRouter::open(const QString& key, const QString& title, const QSize& defaultSize,
                        const std::function<std::unique_ptr<QWidget>()>& build) {
    QWidget* window = m_windows.value(key);
    if (!window) {
        if (!build)
            return false;
        std::unique_ptr<QWidget> content = build();
        if (!content)
            return false;
        window = content.release();
        window->setParent(nullptr, Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setObjectName(key);
        // The content may name its window itself (a setup window names its profile).
        if (window->windowTitle().isEmpty())
            window->setWindowTitle(title);
        // An empty {} is an invalid size and leaves the window's own; for setup, a minimum hint of
        // 1000x500 turns 960x560 into 1000x560.
        if (defaultSize.isValid())
            window->resize(defaultSize.expandedTo(window->minimumSizeHint()));
        m_windows.insert(key, window);
    }
    window->show();
    // Clears only the minimized flag, so a maximized window comes back maximized.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
    emit windowOpened(key);
    return true;
}

} // namespace quorvel
