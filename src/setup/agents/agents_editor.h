#pragma once

#include "profiles/profile.h"
#include "setup/agents/agent_files.h"
#include "setup/agents/setup_kind.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

class ProfileStore;

// The number a row's tools badge shows: the pieces of the tools text between commas that are not empty, blanks
// counting as text.
int toolCount(const QString& tools);

// The state behind the agents or commands editor of one profile: the listed files, the search, the selected file
// with the text being typed and the text as stored, and the status line. Nothing reaches the disk until Save or an
// explicit action. Every file operation runs at once, on the caller's thread.
class AgentsEditor final : public QObject {
    Q_OBJECT

public:
    // What picking a row in the list led to.
    enum class SelectOutcome {
        unchanged, // the row was already selected
        switched,  // the other file is in the editor
        askUnsaved // the editor has unsaved changes: the question is pending and the old row stays selected
    };
    // The answers to "You have unsaved changes".
    enum class UnsavedAnswer { saveAndSwitch, discard, keepEditing };

    // Lists the folder at once and selects its first file.
    AgentsEditor(Profile profile, SetupKind kind, ProfileStore& store, QObject* parent = nullptr);

    const Profile& profile() const { return m_profile; }
    // The profile's new value (after a rename, say); the editor's state is kept.
    void setProfile(const Profile& profile);
    SetupKind kind() const { return m_kind; }

    const QList<AgentFile>& items() const { return m_items; }
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    // The items whose name, description and tools contain the query, ignoring letter case; all of them for an empty
    // query (blanks are a query).
    QList<AgentFile> filteredItems() const;

    std::optional<QString> selection() const { return m_selection; }
    std::optional<AgentFile> selectedItem() const;

    QString text() const { return m_text; }
    void setText(const QString& text);
    QString saved() const { return m_saved; }
    bool isDirty() const;
    // Whether the selected file could not be read (its permissions, its encoding, its size): it is shown empty and
    // never saved over, and the warnings say why.
    bool unreadable() const { return m_unreadable.has_value(); }
    bool canSave() const;
    // The front matter's warnings, or why an unreadable file is left alone.
    QStringList warnings() const;
    std::optional<QString> message() const { return m_message; }

    // The profiles files may be copied to or pulled from: every profile whose Claude Code folder is not this one's.
    QList<Profile> otherProfiles() const;

    // The list's selection, guarded: with unsaved changes the switch waits for answerUnsaved.
    SelectOutcome select(const std::optional<QString>& path);
    bool isAskingUnsaved() const { return m_pending.has_value(); }
    // "Save and Switch" switches only when the save succeeded; a failed save keeps the file and its edits in the
    // editor, and the status line says why.
    void answerUnsaved(UnsavedAnswer answer);

    void reload();
    // Writes the text to the selected file. With relist the list is read again, so it shows what was saved.
    bool save(bool relist = true);
    void revert();
    // The New question's Create: a blank name does nothing.
    void createNew(const QString& name);
    void importFiles(const QStringList& paths);
    void pull(const Profile& from);
    QString trashTitle() const;
    void trashSelected();
    void copy(const QList<Profile>& to);
    void duplicate();
    // The editor's text, unsaved edits included, for the clipboard.
    QString copyText();
    // Writes the editor's text, unsaved edits included, to the chosen file; ".md" is added to a name without an
    // extension.
    void exportTo(const QString& chosen);

    // The names more than one listed file carries: Claude Code loads only one file of each name.
    QSet<QString> sharedNames() const;

    QString noun() const;

signals:
    // The listed files or the search changed: the list redraws.
    void listChanged();
    // Another file is in the editor, or the stored text was read again: the editor takes the text.
    void editorLoaded();
    // Anything else changed: the text, the dirty state, the message.
    void stateChanged();

private:
    void loadSelected();
    void selectPath(const std::optional<QString>& path);
    void setMessage(const QString& message);
    // Copies the file into the folder under a name not taken there, and gives the copy's path. Throws on failure.
    QString copyUnique(const QString& source, const QString& folder) const;

    Profile m_profile;
    SetupKind m_kind;
    ProfileStore& m_store;
    QList<AgentFile> m_items;
    std::optional<QString> m_selection;
    QString m_text;
    QString m_saved;
    // Why the selected file is left alone; none when it could be read.
    std::optional<QString> m_unreadable;
    QString m_query;
    std::optional<QString> m_message;
    // The row the user tried to switch to while the file had unsaved changes; the inner none is "no row".
    std::optional<std::optional<QString>> m_pending;
};

} // namespace quorvel
