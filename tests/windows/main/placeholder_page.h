#pragma once

#include <QUuid>
#include <QWidget>

namespace quorvel {
class ProfileStore;
}

namespace quorvel::testsupport {

// A light page for the main window's tests, which run over a store of their own: the badge, the name and the
// profile's two folders.
class PlaceholderPage final : public QWidget {
    Q_OBJECT

public:
    PlaceholderPage(ProfileStore& store, const QUuid& profileID, QWidget* parent = nullptr);

private:
    void follow();

    ProfileStore& m_store;
    QUuid m_profileID;
    QWidget* m_content = nullptr;
};

} // namespace quorvel::testsupport
