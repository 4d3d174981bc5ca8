#pragma once

#include "profiles/profile.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class ProfileRunner;
class ProfileStore;
class UIRequests;

// One entry of a sidebar row's context menu.
struct RowAction {
    QString title; // empty for a divider
    bool destructive = false;
    std::function<void()> run;
};

// The main window's state apart from its widgets: the selection, the new-profile sheet, the import suggestions,
// and what the sidebar's rows and context menu do. Lives as long as the window's content.
class RootModel final : public QObject {
    Q_OBJECT

public:
    struct Services {
        ProfileStore& store;
        ProfileRunner& runner;
        UIRequests& requests;
        std::function<void(const Profile&)> openInTerminal;
    };

    explicit RootModel(Services services, QObject* parent = nullptr);

    ProfileStore& store() const { return m_services.store; }
    UIRequests& requests() const { return m_services.requests; }

    // The selected profile's id; it may name a profile that is gone, which shows the empty state.
    std::optional<QUuid> selection() const { return m_selection; }
    void setSelection(std::optional<QUuid> id);
    // The selected profile, when the store still has it.
    std::optional<Profile> selectedProfile() const;

    bool showNew() const { return m_showNew; }
    void setShowNew(bool show);

    QList<ImportCandidate> candidates() const { return m_candidates; }
    void setCandidates(const QList<ImportCandidate>& candidates);

    // Each time the content comes on screen: fresh suggestions, and the first profile selected when none is.
    void loadCandidates();
    // The new-profile sheet made a profile.
    void profileCreated(const Profile& profile);
    // The profile's page removed its profile.
    void profileGone();

    // The row's context menu, in order; dividers have an empty title.
    QList<RowAction> rowActions(const Profile& profile);
    // Selects the profile first, so its page is shown when the request arrives.
    void selectAndRequestEdit(const Profile& profile);
    void selectAndRequestRemove(const Profile& profile);

    // The empty state's title.
    QString emptyTitle() const;

signals:
    void selectionChanged();
    void showNewChanged();
    void candidatesChanged();

private:
    Services m_services;
    std::optional<QUuid> m_selection;
    bool m_showNew = false;
    QList<ImportCandidate> m_candidates;
};

} // namespace quorvel
