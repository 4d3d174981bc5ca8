#pragma once

#include "profiles/profile.h"
#include "windows/main/removal/delete_source_sheet.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace quorvel {

class ProfileStore;
class CopyProgress;
class Prompter;
class EngineAccess;
class SourceDeletion;

// The profile page's "Danger zone": the button that deletes the folder the profile was copied from, after a
// question and the typed confirmation, and the last refusal in red. It follows the profile in the store and hides
// itself while the profile has no source folder to offer.
class DeleteSourceSection final : public QWidget {
    Q_OBJECT

public:
    DeleteSourceSection(const QUuid& profileId, ProfileStore& store, CopyProgress& copyProgress, EngineAccess& engine,
                        Prompter& prompter, QWidget* parent = nullptr);

    SourceDeletion& deletion() const { return *m_deletion; }
    // The final confirmation while it is open.
    DeleteSourceSheet* sheet() const { return m_sheet; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void press();
    void openSheet();
    void showError();

    const QUuid m_profileId;
    ProfileStore& m_store;
    SourceDeletion* m_deletion = nullptr;
    Prompter& m_prompter;
    // The profile as last drawn; none once the store has no such profile.
    std::optional<Profile> m_profile;
    QLabel* m_footer = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_button = nullptr;
    QPointer<DeleteSourceSheet> m_sheet;
};

} // namespace quorvel
