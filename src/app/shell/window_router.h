#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// Opens the app's windows by id: the main window ("main"), the settings window ("settings") and one setup window
// per profile ("setup"). Opening a window that is open brings it to the front and gives it the focus; a closed one
// is built anew from its content. Which content each window shows is registered by the parts that own it.
class WindowRouter final : public QObject {
    Q_OBJECT

public:
    using Content = std::function<std::unique_ptr<QWidget>()>;
    // The profile a setup window presents; none when the window has no profile to show.
    using SetupContent = std::function<std::unique_ptr<QWidget>(std::optional<QUuid> profile)>;

    explicit WindowRouter(QObject* parent = nullptr);

    void setMainContent(Content content);
    void setSettingsContent(Content content);
    void setSetupContent(SetupContent content);

    // Opens or raises the main window; false when no content is registered for it.
    bool openMain();
    bool openSettings();
    bool openSetup(const QUuid& profile);

    // The open window of the key ("main", "settings", or "setup/<profile id>"); null when it is closed.
    QWidget* window(const QString& key) const;

signals:
    void windowOpened(const QString& key);

private:
    bool open(const QString& key, const QString& title, const QSize& defaultSize,
              const std::function<std::unique_ptr<QWidget>()>& build);

    Content m_mainContent;
    Content m_settingsContent;
    SetupContent m_setupContent;
    QHash<QString, QPointer<QWidget>> m_windows;
};

} // namespace quorvel
