#pragma once

#include "runtime/claude/compat.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class DesktopServices;
class PreferencesDomain;
class ScheduledTimer;
class TimerScheduler;

// Whether the main window warns that the installed Claude is older or newer than the version this app was tested
// with. The status is taken when the model is made and again every 30 seconds; the user's dismissal is kept per
// version in the user defaults, so a banner dismissed for one version comes back for another.
class CompatBannerModel final : public QObject {
    Q_OBJECT

public:
    static constexpr double refreshSeconds = 30;
    static inline const QString dismissedKey = QStringLiteral("compat.dismissedClaude");

    // What the banner shows, all of it read from its dismiss key.
    struct Banner {
        QString key; // "older-<version>" or "newer-<version>"
        bool older = false;
        QString version;
        QString title;
        QString body;
        QString footer;

        static Banner forKey(const QString& key);
    };

    struct Services {
        PreferencesDomain& defaults;
        TimerScheduler& timers;
        DesktopServices& desktop;
        // The installed Claude's short version; none when Claude or its version is missing.
        std::function<std::optional<QString>()> installedVersion;
    };

    explicit CompatBannerModel(Services services, QObject* parent = nullptr);
    ~CompatBannerModel() override;

    Compat::Status status() const { return m_status; }
    // The key of the one banner dismissed last; empty when none was.
    QString dismissed() const;

    // The banner to show; none while the status is fine or its banner was dismissed.
    std::optional<Banner> banner() const;

    // Takes the installed version again.
    void refresh();
    // Hides the banner with that key, also after restarts, until another version is installed.
    void dismiss(const QString& key);
    // "Get the Latest Claude".
    void openDownloadPage();

    // The dismiss key of a status; none for a fine one.
    static std::optional<QString> keyOf(const Compat::Status& status);

signals:
    void bannerChanged();

private:
    void scheduleRefresh();
    void update(const Compat::Status& status);

    Services m_services;
    Compat::Status m_status = Compat::Status::ok();
    std::unique_ptr<ScheduledTimer> m_timer;
};

} // namespace quorvel
