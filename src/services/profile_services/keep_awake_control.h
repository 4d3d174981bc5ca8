#pragma once

#include "services/profile_services/profile_services.h"

namespace quorvel {

class KeepAwake;

// The app's keep-awake object as the menu-bar window and item see it.
class KeepAwakeAdapter final : public KeepAwakeControl {
    Q_OBJECT

public:
    explicit KeepAwakeAdapter(KeepAwake& keepAwake, QObject* parent = nullptr);

    bool active() const override;
    void start(std::optional<int> minutes) override;
    void stop() override;

private:
    KeepAwake& m_keepAwake;
};

} // namespace quorvel
