#pragma once

#include <QUuid>
#include <QWidget>

#include <optional>

class QLabel;

namespace quorvel {

class ProfileStore;

namespace scenes {

// The content of a profile's setup window until the setup editors take its place. It looks its profile up in the
// store on every change: while the profile exists the window is titled "Claude setup · <name>" and shows the
// profile's Claude Code folder; without a profile, or once it is removed, it shows "Profile not found". It never
// closes its window itself.
class SetupWindow final : public QWidget {
    Q_OBJECT

public:
    SetupWindow(std::optional<QUuid> id, ProfileStore& store, QWidget* parent = nullptr);

private:
    void refresh();

    std::optional<QUuid> m_id;
    ProfileStore& m_store;
    QLabel* m_text = nullptr;
};

} // namespace scenes
} // namespace quorvel
