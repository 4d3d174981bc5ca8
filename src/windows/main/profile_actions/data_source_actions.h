#pragma once

#include "profiles/profile.h"
#include "windows/main/profile_actions/size_refresh.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class CopyProgress;
class EngineAccess;
class ProfileData;
class ProfileStore;
class Prompter;

// One entry of the "Replace Data From Existing Claude…" menu.
struct ReplaceChoice {
    ImportCandidate candidate;
    QString title;
};

// The two long operations of the profile page that copy whole profile folders: duplicating the profile into a new
// one, and replacing its data by a fresh copy of existing Claude data with the current folders kept as backups.
// Both refuse while another long copy runs and report through the engine's notice, also after the page has gone.
class DataSourceActions final : public QObject {
    Q_OBJECT

public:
    // Asks for the new profile's name, proposing one; none when the user cancelled.
    using AskName = std::function<std::optional<QString>(const QString& proposed)>;

    DataSourceActions(ProfileStore& store, ProfileData& data, CopyProgress& progress, EngineAccess& engine,
                      Prompter& prompter, AskName askName, SizeRefresh refreshSizes, QObject* parent = nullptr);

    // "Duplicate as New Profile…": asks for the name, then starts the copy.
    void duplicate(const Profile& profile);
    // Starts copying the profile into a new one of that name (spaces and tabs at the ends dropped).
    void startDuplicate(const Profile& profile, const QString& name);

    // Where the profile's data was last copied from, as shown to the user; none when it never was.
    static std::optional<QString> copiedFrom(const Profile& profile);
    // Every existing Claude data folder but the profile's own, the one it was copied from marked.
    static QList<ReplaceChoice> replaceChoices(const Profile& profile);
    // A menu entry was chosen: asks to confirm, then starts the replacement.
    void chooseReplaceSource(const Profile& profile, const ImportCandidate& source);
    // Starts replacing the profile's data by a copy of the source, unless either of them is in use or a long copy
    // runs.
    void startReplace(const Profile& profile, const ImportCandidate& source);

private:
    ProfileStore& m_store;
    ProfileData& m_data;
    CopyProgress& m_progress;
    EngineAccess& m_engine;
    Prompter& m_prompter;
    AskName m_askName;
    SizeRefresh m_refreshSizes;
};

} // namespace quorvel
