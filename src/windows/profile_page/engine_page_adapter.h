/*
 * Declares the page's engine interface on top of the real engine, so that the page depends on the
 * interface alone.
 */
#pragma once

#include "windows/profile_page/page_engine.h"

namespace quorvel {

class Engine;

// The app's engine as the profile page sees it.
class EnginePageAdapter final : public PageEngine {
    Q_OBJECT

public:
    explicit EnginePageAdapter(Engine& engine, QObject* parent = nullptr);

    QSet<QUuid> runningIds() const override;
    QSet<QUuid> pendingIds() const override;
    QSet<QUuid> outdatedIds() const override;

    void open(const Profile& profile) override;
    void quit(const Profile& profile) override;
    void restart(const Profile& profile) override;
    void forceQuit(const Profile& profile) override;
    void bringToFront(const Profile& profile) override;

private:
    // Borrowed, not owned: the engine has to outlive the adapter, since every call goes through
    // this reference.
    Engine& m_engine;
};

} // namespace quorvel
