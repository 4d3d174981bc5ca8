#pragma once

#include "profiles/profile.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace quorvel {

class DeleteSourceSheet;
class Prompter;
class SourceDeletion;

// The profile page's "Danger zone": the button that deletes the folder the profile was copied from, after a
// question and the typed confirmation, and the last refusal in red. The section hides itself while the profile has
// no source folder to offer.
class DeleteSourceSection final : public QWidget {
    Q_OBJECT

public:
    DeleteSourceSection(SourceDeletion& deletion, Prompter& prompter, QWidget* parent = nullptr);

    // The profile as the page drew it this time. A different profile starts without the former refusal.
    void setProfile(const Profile& profile);

    // The final confirmation while it is open.
    DeleteSourceSheet* sheet() const { return m_sheet; }

private:
    void press();
    void openSheet();
    void showError();

    SourceDeletion& m_deletion;
    Prompter& m_prompter;
    Profile m_profile;
    QLabel* m_footer = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_button = nullptr;
    QPointer<DeleteSourceSheet> m_sheet;
};

} // namespace quorvel
