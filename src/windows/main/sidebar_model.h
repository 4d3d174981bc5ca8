#pragma once

#include "profiles/profile.h"
#include "ui/badge/profile_badge.h"

#include <QAbstractListModel>
#include <QList>
#include <QUuid>

namespace quorvel {

class AccountEmails;
class ProfileRunner;
class ProfileStore;

// The sidebar's rows: one per profile in the store's order, with its running state and account address. Rows are
// reordered by dragging; the new order is saved at once.
class SidebarModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1, RunningRole, StatusRole };

    SidebarModel(ProfileStore& store, ProfileRunner& runner, AccountEmails& emails, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    // A dragged row carries its row number; dropping it moves it there.
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    // The list view moves a dragged row through this; the store's order follows and is saved.
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                  int destinationChild) override;

    // The row of the profile, or -1.
    int rowOf(const QUuid& id) const;
    Profile profileAt(int row) const { return m_profiles.at(row); }
    // The row's badge, its custom image read when the row last changed.
    BadgeLook badgeAt(int row) const { return m_badges.at(row); }

    static constexpr qreal badgeSize = 28;

    // "Running" or "Stopped", followed by " · " and the account's address when one is known.
    QString statusLine(const Profile& profile) const;

private:
    void reload();
    void refreshAll();
    void readBadges();

    ProfileStore& m_store;
    ProfileRunner& m_runner;
    AccountEmails& m_emails;
    QList<Profile> m_profiles;
    QList<BadgeLook> m_badges;
};

} // namespace quorvel
