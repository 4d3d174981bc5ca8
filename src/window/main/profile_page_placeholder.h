#pragma once

#include <QUuid>
#include <QWidget>

namespace quorvel {

class ProfileStore;

// Stands in the detail column for the selected profile until its full page is plugged in: the badge, the name and
// the profile's two folders.
class ProfilePagePlaceholder final : public QWidget {
    Q_OBJECT

public:
    ProfilePagePlaceholder(ProfileStore& store, const QUuid& profileID, QWidget* parent = nullptr);

private:
    void follow();

    ProfileStore& m_store;
    QUuid m_profileID;
    QWidget* m_content = nullptr;
};

} // namespace quorvel
