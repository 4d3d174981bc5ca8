#pragma once

#include "profiles/profile.h"
#include "windows/main/sheets/profile_draft.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>

namespace quorvel {

class ProfileRunner;
class ProfileStore;

// The rename-and-icon sheet's state: a draft of one profile's name and looks, filled once from the store and
// written back only by Save.
class EditProfileModel final : public QObject {
    Q_OBJECT

public:
    struct Services {
        ProfileStore& store;
        ProfileRunner& runner;
        std::function<void(const QList<Profile>&)> syncShellWrappers;
        // Brings the profile's app copy, launcher and Dock labels in line with its new name and icon, in the
        // background; running tells whether the profile ran when it was saved.
        std::function<void(const Profile& profile, bool running)> applyEdits;
    };

    EditProfileModel(Services services, const QUuid& profileID, QObject* parent = nullptr);

    QUuid profileID() const { return m_profileID; }
    ProfileDraft& draft() { return m_draft; }

    // Fills the draft from the stored profile, once; nothing while the profile is missing.
    void load();
    bool isLoaded() const { return m_loaded; }

    // Whether to say that the running profile's Dock icon changes only at its next start.
    bool showsRunningNote() const;
    bool canSave() const { return !m_draft.trimmedName().isEmpty(); }
    // Writes the draft over the stored profile's name and looks, rewrites the wrappers and starts applying the
    // edits; a profile that is gone is left alone. The sheet closes either way.
    void save();

signals:
    void changed();

private:
    Services m_services;
    QUuid m_profileID;
    ProfileDraft m_draft;
    bool m_loaded = false;
};

} // namespace quorvel
