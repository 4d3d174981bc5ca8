#pragma once

#include "windows/profile_page/profile_page_model.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;

namespace quorvel {

class ElidedLabel;
class ProfileBadge;

// The row above the header while the profile's app copy is older than the installed Claude.
class VersionBanner final : public QWidget {
    Q_OBJECT

public:
    VersionBanner(ProfilePageModel& model, QWidget* parent);
    void refresh();

private:
    ProfilePageModel& m_model;
};

// The badge, name, account address and status, and the buttons that open, raise or quit the profile.
class PageHeader final : public QWidget {
    Q_OBJECT

public:
    PageHeader(ProfilePageModel& model, QWidget* parent);
    void refresh();

private:
    ProfilePageModel& m_model;
    ProfileBadge* m_badge;
    ElidedLabel* m_name;
    QLabel* m_email;
    QLabel* m_statusDot;
    QLabel* m_status;
    QWidget* m_buttonRow;
    QList<HeaderButton> m_shown;
    QList<QPushButton*> m_buttons;
};

// "Manage": showing the folders, force quitting and removing.
class ManageSection final : public QWidget {
    Q_OBJECT

public:
    ManageSection(ProfilePageModel& model, QWidget* parent);
    void refresh();

private:
    ProfilePageModel& m_model;
    QPushButton* m_forceQuit;
};

} // namespace quorvel
