#pragma once

#include "services/profile_services/profile_services.h"

namespace quorvel {

class Engine;

// The engine as the menu-bar window and item see it: the running profiles and the actions on them.
class EngineRunner final : public ProfileRunner {
    Q_OBJECT

public:
    explicit EngineRunner(Engine& engine, QObject* parent = nullptr);

    QSet<QUuid> runningIds() const override;
    void open(const Profile& profile) override;
    void quit(const Profile& profile) override;
    void openAll() override;
    void quitAll() override;

private:
    Engine& m_engine;
};

} // namespace quorvel
