#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace quorvel {

class Engine;
struct Profile;

// What the data actions need of the engine: whether a profile or a Claude Desktop folder is in use, and the one
// line that tells the user how an action ended. It outlives every window, so the long actions hand their results
// back through it and still report after the view that started them has gone.
class EngineAccess : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    EngineAccess(const EngineAccess&) = delete;
    EngineAccess& operator=(const EngineAccess&) = delete;

    virtual bool isRunning(const Profile& profile) const = 0;
    // Whether a running Claude instance uses the Desktop folder.
    virtual bool isDesktopFolderInUse(const QString& desktopDir) const = 0;
    // Replaces the notice the main window shows.
    virtual void post(const QString& notice) = 0;
    // A process that writes into the Claude Code folder (the profile's Claude Code, run from its command or its
    // terminal), described for the user; none when no process uses it. Looks at every process of the user.
    virtual std::optional<QString> codeFolderUser(const QString& codeDir) const;
};

// The app's engine as the data actions use it.
class SharedEngineAccess final : public EngineAccess {
    Q_OBJECT

public:
    explicit SharedEngineAccess(Engine& engine, QObject* parent = nullptr);

    bool isRunning(const Profile& profile) const override;
    bool isDesktopFolderInUse(const QString& desktopDir) const override;
    void post(const QString& notice) override;

    // The instance over Engine::shared(), created on first use and never released.
    static SharedEngineAccess& shared();

private:
    Engine& m_engine;
};

} // namespace quorvel
