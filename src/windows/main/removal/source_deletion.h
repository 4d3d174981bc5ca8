#pragma once

#include "platform/prompter.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class CopyProgress;
class ProfileStore;
class EngineAccess;
struct Profile;

// Deleting, for good, the Claude Desktop folder a profile was copied from, once the profile has its own copy. The
// deletion is refused while a long copy runs (it may be reading the folder), for the top folder, the home folder and
// folders holding the app's data, while a profile uses the folder (or a folder inside it, or one it lies in), while
// the profile's own copy is missing and while a Claude runs on the folder. The last refusal or failure is kept in
// `error` for the section to show. The deletion itself runs in the background, as a large folder takes a while, and
// the deletion is busy meanwhile; everything else runs on the main thread.
class SourceDeletion final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    // Deletes an item for good: a whole folder tree, or a link alone. Throws Error with the reason.
    using Remover = std::function<void(const QString& path)>;
    // Throws Error with the reason when the remover could not delete the item for its permissions; changes nothing.
    using RemovalCheck = std::function<void(const QString& path)>;

    SourceDeletion(ProfileStore& store, CopyProgress& copyProgress, EngineAccess& engine, Remover remover = {},
                   RemovalCheck removalCheck = {}, QObject* parent = nullptr);

    // What must be typed, exactly, before the folder can be deleted.
    static constexpr char confirmationWord[] = "DELETE";
    static bool confirms(const QString& typed);

    // Whether the profile has a source folder to offer: one is recorded and something exists at its path as stored.
    static bool offers(const Profile& profile);
    // The section's footer, naming the source folder.
    static QString footer(const Profile& profile);
    // The first question; its first button continues, its second cancels.
    static AlertRequest firstAlert(const Profile& profile);

    // The first reason the profile's source folder may not be deleted now, or none.
    std::optional<QString> blockReason(const Profile& profile) const;

    // The last refusal or failure; empty when there is none.
    QString error() const { return m_error; }
    // The section's button: keeps the block reason, or why the folder could not be deleted, as the error and answers
    // whether the deletion may go on. Permissions are checked here, before the user types the confirmation.
    bool check(const Profile& profile);
    // The final step, for the path the confirmation showed: checks again, then deletes the item in the background.
    // Once it is gone, the source is forgotten in the profile and hidden from the import suggestions and the outcome
    // is posted, even when this object has gone meanwhile. True when the deletion started; false, with the reason as
    // the error, when a check refused it, and false while a deletion runs.
    bool deleteSource(const QUuid& profileId, const QString& path);

    // A deletion runs.
    bool busy() const { return m_busy; }

signals:
    void errorChanged();
    void busyChanged();

private:
    std::optional<QString> blockReason(const Profile& profile, const std::optional<QString>& source) const;
    void setError(const QString& error);
    void setBusy(bool busy);

    ProfileStore& m_store;
    CopyProgress& m_copyProgress;
    EngineAccess& m_engine;
    Remover m_remover;
    RemovalCheck m_removalCheck;
    QString m_error;
    bool m_busy = false;
};

} // namespace quorvel
