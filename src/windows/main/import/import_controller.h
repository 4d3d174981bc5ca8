#pragma once

#include "profiles/profile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class AccountEmails;
class CopyProgress;
class EngineAccess;
class ProfileData;
class ProfileStore;
class Prompter;

// Turning Claude data that already exists on this machine into profiles, by copy or in place, for the main window:
// the suggestions it offers, the entries of its "+" menu and the import itself, which reports through the engine's
// notice and asks for the new profile to be selected.
class ImportController final : public QObject {
    Q_OBJECT

public:
    // A modal folder chooser opened at the directory with the message; none when the user cancelled.
    using FolderPanel = std::function<std::optional<QString>(const QString& directory, const QString& message)>;

    ImportController(ProfileStore& store, ProfileData& data, CopyProgress& progress, EngineAccess& engine,
                     AccountEmails& emails, Prompter& prompter, FolderPanel chooseFolder, QObject* parent = nullptr);

    // The suggestions as last looked up: found, not used by a profile as its Desktop folder, not dismissed.
    QList<ImportCandidate> candidates() const { return m_candidates; }
    // Looks the suggestions up again.
    void refreshCandidates();
    // The suggestions no profile uses or was copied from, worked out against the profiles of this moment.
    QList<ImportCandidate> visibleCandidates() const;
    // Whether the suggestion card shows: something to suggest and not put off for this window's life.
    bool showsSuggestions() const;
    bool remindLater() const { return m_remindLater; }

    // The profile that uses the candidate's Desktop folder or was copied from it, first in the store's order.
    std::optional<Profile> existingProfile(const ImportCandidate& candidate) const;

    // The card's close button: asks whether to hide the suggestions for now or for good.
    void closeSuggestions();
    // Hides every suggestion the card shows for good.
    void hideSuggestionsForGood();
    // Whether any suggestion is hidden for good, which offers bringing them back.
    bool hasHiddenSuggestions() const;
    void showHiddenSuggestions();

    // How a candidate is named to the user: its account's address when known, else its name.
    QString displayName(const ImportCandidate& candidate);
    // The address when one is known, for the line under it.
    std::optional<QString> accountAddress(const ImportCandidate& candidate);

    // The rows of the copy submenu: every candidate found, afresh.
    static QList<ImportCandidate> copyMenuCandidates();
    // The title of a copy submenu row, naming the first profile that already uses the candidate.
    QString importMenuTitle(const ImportCandidate& candidate);
    // The rows of the in-place submenu: the candidates found afresh whose Desktop folder no profile uses.
    QList<ImportCandidate> inPlaceMenuCandidates() const;

    // "Choose Folder…": asks for a folder, checks it holds Claude Desktop data and imports it.
    void chooseFolder(bool copy);
    // The candidate a chosen folder stands for, or none when it holds no sign-in or chat data.
    static std::optional<ImportCandidate> candidateForFolder(const QString& folder);

    // Checks the request and starts the import; returns before a copy ends.
    void startImport(const ImportCandidate& candidate, bool copy);

    // The colour of the next new profile: the colours in turn, by the number of profiles there are.
    static ProfileColor importColor(qsizetype profileCount);

signals:
    void candidatesChanged();
    // Anything the suggestion card shows may have changed: the suggestions, the profiles, an account address.
    void suggestionsChanged();
    void remindLaterChanged();
    // An import made this profile; the window selects it.
    void profileImported(const QUuid& id);

private:
    void runCopy(const ImportCandidate& candidate, ProfileColor color);
    void runInPlace(const ImportCandidate& candidate, ProfileColor color);
    // Adopts the candidate's folders as a new profile; throws Error when it must not or cannot.
    Profile adoptInPlace(const ImportCandidate& candidate, ProfileColor color);
    void setCandidates(const QList<ImportCandidate>& candidates);

    ProfileStore& m_store;
    ProfileData& m_data;
    CopyProgress& m_progress;
    EngineAccess& m_engine;
    AccountEmails& m_emails;
    Prompter& m_prompter;
    FolderPanel m_chooseFolder;
    QList<ImportCandidate> m_candidates;
    bool m_remindLater = false;
};

} // namespace quorvel
