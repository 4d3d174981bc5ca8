#pragma once

#include "profiles/profile.h"
#include "windows/main/sheets/profile_draft.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class ProfileData;
class ProfileStore;

// The new-profile sheet's state and its Create: a new, empty profile with its own folders, optionally started
// with another profile's Claude Code setup, plugins and Desktop extensions.
class NewProfileModel final : public QObject {
    Q_OBJECT

public:
    struct Services {
        ProfileStore& store;
        ProfileData& data;
        std::function<void(const QList<Profile>&)> syncShellWrappers;
    };

    // One entry of "Start from": none stands for a blank profile.
    struct Source {
        std::optional<QUuid> id;
        QString title;
    };

    NewProfileModel(Services services, std::function<void(const Profile&)> onCreated, QObject* parent = nullptr);

    ProfileDraft& draft() { return m_draft; }

    std::optional<QUuid> copyFrom() const { return m_copyFrom; }
    void setCopyFrom(std::optional<QUuid> id);
    bool copyPlugins() const { return m_copyPlugins; }
    void setCopyPlugins(bool on);
    bool copyExtensions() const { return m_copyExtensions; }
    void setCopyExtensions(bool on);

    // "Blank — nothing copied", then one entry per profile of the store, in its order.
    QList<Source> sources() const;

    // The message of the last failed create; it stays until a create succeeds.
    std::optional<QString> error() const { return m_error; }

    bool canCreate() const { return !m_draft.trimmedName().isEmpty(); }
    // Creates the profile; true when the sheet should close. A failure sets the error and adds nothing.
    bool create();

signals:
    void changed();

private:
    Services m_services;
    std::function<void(const Profile&)> m_onCreated;
    ProfileDraft m_draft;
    std::optional<QUuid> m_copyFrom;
    bool m_copyPlugins = true;
    bool m_copyExtensions = true;
    std::optional<QString> m_error;
};

} // namespace quorvel
