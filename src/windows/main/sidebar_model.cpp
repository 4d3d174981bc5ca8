/*
 * Serves the store's profiles as list rows from a copy held here, with a badge look for each row.
 * m_profiles and m_badges run in parallel, so a change to the rows of one must be made to the
 * other. A store change goes through reload(), which resets the rows only if the ids or their
 * order differ; running and e-mail changes only redraw. A drag carries its row number from
 * mimeData() through dropMimeData() to moveRows(), which reorders the copy first and then writes
 * the order to the store.
 */
#include "windows/main/sidebar_model.h"

#include "profiles/profile_store.h"
#include "services/profile_services/profile_services.h"

#include <QMimeData>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

const QString rowMimeType = u"application/x-quorvel-sidebar-row"_s;

QList<QUuid> idsOf(const QList<Profile>& profiles) {
    QList<QUuid> ids;
    for (const Profile& profile : profiles)
        ids.append(profile.id);
    return ids;
}

} // namespace

SidebarModel::SidebarModel(ProfileStore& store, ProfileRunner& runner, AccountEmails& emails, QObject* parent)
    : QAbstractListModel(parent), m_store(store), m_runner(runner), m_emails(emails) {
    m_profiles = store.profiles();
    readBadges();
    connect(&m_store, &ProfileStore::profilesChanged, this, &SidebarModel::reload);
    connect(&m_runner, &ProfileRunner::runningChanged, this, &SidebarModel::refreshAll);
    connect(&m_emails, &AccountEmails::emailsChanged, this, &SidebarModel::refreshAll);
}

int SidebarModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_profiles.size());
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_profiles.size())
        return {};
    const Profile& profile = m_profiles.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return profile.name;
    case IdRole:
        return profile.id;
    case RunningRole:
        return m_runner.runningIds().contains(profile.id);
    case StatusRole:
        return statusLine(profile);
    default:
        return {};
    }
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex& index) const {
    // The invalid index stands for the list itself, and only it accepts drops, which is how the
    // view offers the gaps between rows.
    const Qt::ItemFlags base = QAbstractListModel::flags(index);
    // Rows are dragged, and dropped between rows, never onto one.
    return index.isValid() ? base | Qt::ItemIsDragEnabled : base | Qt::ItemIsDropEnabled;
}

Qt::DropActions SidebarModel::supportedDropActions() const {
    return Qt::MoveAction;
}

QStringList SidebarModel::mimeTypes() const {
    return {rowMimeType};
}

QMimeData* SidebarModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty() || !indexes.constFirst().isValid())
        return nullptr;
    auto* data = new QMimeData;
    // The row travels as decimal text, row 2 as "2". Only the first index is sent, and the drop
    // moves one row.
    data->setData(rowMimeType, QByteArray::number(indexes.constFirst().row()));
    return data;
}

bool SidebarModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int, const QModelIndex& parent) {
    if (action != Qt::MoveAction || !data || !data->hasFormat(rowMimeType))
        return false;
    bool ok = false;
    const int from = data->data(rowMimeType).toInt(&ok);
    if (!ok)
        return false;
    // Dropped onto a row means before it; below the last row means at the end.
    const int to = row >= 0 ? row : parent.isValid() ? parent.row() : int(m_profiles.size());
    return moveRows({}, from, 1, {}, to);
}

bool SidebarModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                            const QModelIndex& destinationParent, int destinationChild) {
    const int size = int(m_profiles.size());
    if (sourceParent.isValid() || destinationParent.isValid() || count < 1 || sourceRow < 0 ||
        sourceRow + count > size || destinationChild < 0 || destinationChild > size)
        return false;
    // destinationChild names a gap as counted before the move, so for row 2 the gaps 2 and 3 both
    // mean staying put. beginMoveRows() would refuse them, so they are answered as done here.
    if (destinationChild >= sourceRow && destinationChild <= sourceRow + count)
        return true;
    if (!beginMoveRows({}, sourceRow, sourceRow + count - 1, {}, destinationChild))
        return false;
    QList<Profile> moved = m_profiles.mid(sourceRow, count);
    m_profiles.remove(sourceRow, count);
    // Taking the rows out shifts what follows them. Moving row 0 of A B C D to gap 3 inserts at 3
    // - 1 = 2 and gives B C A D; moving row 3 to gap 1 needs no correction and gives A D B C.
    const int insertAt = destinationChild > sourceRow ? destinationChild - count : destinationChild;
    const QList<BadgeLook> movedBadges = m_badges.mid(sourceRow, count);
    m_badges.remove(sourceRow, count);
    for (int i = 0; i < count; ++i) {
        m_profiles.insert(insertAt + i, moved.at(i));
        m_badges.insert(insertAt + i, movedBadges.at(i));
    }
    // The move must be closed before the store is written: a profilesChanged signal runs reload(),
    // and a reset may not start inside a move.
    endMoveRows();
    // The store keeps every profile as it is now and takes only the new order, so an edit made meanwhile is kept.
    QList<Profile> reordered;
    const QList<Profile> stored = m_store.profiles();
    // An id that the store no longer has finds no match and is left out.
    for (const QUuid& id : idsOf(m_profiles)) {
        for (const Profile& profile : stored) {
            if (profile.id == id) {
                reordered.append(profile);
                break;
            }
        }
    }
    m_store.setProfiles(reordered);
    m_store.save();
    return true;
}

int SidebarModel::rowOf(const QUuid& id) const {
    for (int row = 0; row < m_profiles.size(); ++row) {
        if (m_profiles.at(row).id == id)
            return row;
    }
    return -1;
}

// The address is looked up by the profile's desktop folder; when none is known the line is just
// "Running" or "Stopped".
QString SidebarModel::statusLine(const Profile& profile) const {
    QString line = m_runner.runningIds().contains(profile.id) ? u"Running"_s : u"Stopped"_s;
    if (const auto email = m_emails.email(profile.desktopDir))
        line += u" · "_s + *email;
    return line;
}

void SidebarModel::reload() {
    const QList<Profile> profiles = m_store.profiles();
    if (idsOf(profiles) == idsOf(m_profiles)) {
        // Same rows in the same order: redrawing keeps the selection and a drag under way.
        m_profiles = profiles;
        refreshAll();
        return;
    }
    beginResetModel();
    m_profiles = profiles;
    // Read before the reset ends, when views ask for the rows again and need badges that match
    // them.
    readBadges();
    endResetModel();
}

void SidebarModel::readBadges() {
    const QSet<QUuid> running = m_runner.runningIds();
    m_badges.clear();
    for (const Profile& profile : m_profiles)
        m_badges.append(BadgeLook::of(profile, badgeSize, running.contains(profile.id)));
}

void SidebarModel::refreshAll() {
    readBadges();
    // An empty list has no first or last index to report. Without a role list the signal covers
    // every role.
    if (!m_profiles.isEmpty())
        emit dataChanged(index(0), index(int(m_profiles.size()) - 1));
}

} // namespace quorvel
