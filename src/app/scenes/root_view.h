#pragma once

#include <QWidget>

class QListWidget;

namespace quorvel {

class ProfileStore;

namespace scenes {

// What the main window shows until the real profile list takes its place: the profiles of the store by name, kept in
// step with it.
class RootView final : public QWidget {
    Q_OBJECT

public:
    explicit RootView(ProfileStore& store, QWidget* parent = nullptr);

private:
    void refresh();

    ProfileStore& m_store;
    QListWidget* m_list = nullptr;
};

} // namespace scenes
} // namespace quorvel
