#pragma once

#include <QWidget>

class QLabel;

namespace quorvel {

class RootModel;

// The detail column while no profile is selected: what a profile is, and "New Profile".
class EmptyDetail final : public QWidget {
    Q_OBJECT

public:
    explicit EmptyDetail(RootModel& root, QWidget* parent = nullptr);

    // "No profiles yet" or "Select a profile", as the store is now.
    void follow();

private:
    RootModel& m_root;
    QLabel* m_title;
};

} // namespace quorvel
