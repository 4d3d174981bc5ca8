#pragma once

#include "profiles/profile.h"
#include "setup/mcp/mcp_draft.h"
#include "setup/mcp/mcp_presets.h"
#include "setup/mcp/mcp_target.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class ProfileStore;

// The state behind the MCP servers editor of one profile: the servers of the chosen file as last read or written,
// the server in the editor with its name and draft, the raw JSON text, and the pending copy. The file is written
// only by save, remove and copy; a preset becomes an unsaved server in the editor, so nothing the user has not seen
// is ever written to a file Claude starts programs from.
class MCPEditor final : public QObject {
    Q_OBJECT

public:
    enum class RowList { args, env, headers };

    struct CopyRequest {
        QString server;
        QList<Profile> to;
    };

    // Reads the profile's Claude Code file at once.
    MCPEditor(Profile profile, ProfileStore& store, QObject* parent = nullptr);

    const Profile& profile() const { return m_profile; }
    // The profile's new value (after a rename, say); the editor's state is kept.
    void setProfile(const Profile& profile);

    MCPTarget target() const { return m_target; }
    // Shows the other file, its first server selected; unsaved changes are dropped.
    void setTarget(MCPTarget target);
    QString configPath() const;
    QString displayPath() const;

    const QJsonObject& servers() const { return m_servers; }
    // The keys of the servers, ignoring letter case in the user's locale.
    QStringList serverNames() const;
    // What the list shows: the server names, and the key of a preset not saved yet, sorted the same way.
    QStringList listedNames() const;
    // The key of the added preset the editor holds while it is not saved; none otherwise.
    std::optional<QString> unsavedServer() const { return m_unsaved ? m_selection : std::nullopt; }
    // The server object a listed row shows: the saved one, or the unsaved preset's draft.
    QJsonValue listedServer(const QString& key) const;

    std::optional<QString> selection() const { return m_selection; }
    // Picking a row loads it into the editor at once: unsaved changes are dropped without a question.
    void select(const std::optional<QString>& key);

    QString name() const { return m_name; }
    void setName(const QString& name);
    const MCPDraft& draft() const { return m_draft; }
    // Changes the draft in place; the raw JSON follows when the server object changed.
    void updateDraft(const std::function<void(MCPDraft&)>& change);
    const QList<MCPRow>& rows(RowList list) const;
    void addRow(RowList list);
    void removeRow(RowList list, const QUuid& row);
    // The argument, variable or header name (a) or value (b) of the row with that id.
    void setRowName(RowList list, const QUuid& row, const QString& name);
    void setRowValue(RowList list, const QUuid& row, const QString& value);
    // The kinds the Type picker offers: Claude Desktop starts commands only.
    QList<MCPDraft::Kind> kindChoices() const;
    QStringList problems() const;

    bool reveal() const { return m_reveal; }
    void setReveal(bool reveal);
    // Whether a value of the list is shown masked: a sensitive name in the variables or headers, unless revealed.
    bool masks(RowList list, const QString& rowName) const;

    QString rawText() const { return m_rawText; }
    void setRawText(const QString& text);
    std::optional<QString> rawError() const { return m_rawError; }
    // Replaces the draft by the typed object; the name stays and nothing is written.
    void applyRawJSON();

    std::optional<QString> message() const { return m_message; }
    // The file could not be read at the last reload: it lists no servers and nothing is offered to add to it.
    bool unreadable() const { return m_readProblem.has_value(); }

    bool isDirty() const;
    std::optional<QString> nameProblem() const;
    bool canSave() const;
    // The profiles a server may be copied to: every profile but this one.
    QList<Profile> otherProfiles() const;
    bool canCopy() const;

    void reload();
    // Back to the server as last read or written (an added preset: back to the preset).
    void revert();
    void save();
    void addPreset(const MCPPreset& preset);
    void removeSelected();
    QString removeTitle() const;

    std::optional<CopyRequest> copyRequest() const { return m_copyRequest; }
    void requestCopy(const QList<Profile>& to);
    QString copyTitle() const;
    void performCopy();
    void cancelCopy();

    // "Changes apply the next time …" under the form.
    QString footer() const;

signals:
    // The servers or the unsaved preset changed: the list redraws.
    void listChanged();
    // Another server, or a new draft as a whole, is in the editor: the form is rebuilt.
    void editorLoaded();
    // Anything else changed: name, draft fields, dirty state, raw JSON, message, reveal, copy request.
    void stateChanged();

private:
    QString signature() const;
    void loadSelection();
    void changeDraft(const MCPDraft& draft);
    void setMessage(const QString& message);

    Profile m_profile;
    ProfileStore& m_store;
    MCPTarget m_target = MCPTarget::code;
    QJsonObject m_servers;
    std::optional<QString> m_selection;
    // The selection is an added preset that is not in the file yet; its object is kept for Revert.
    bool m_unsaved = false;
    QJsonObject m_unsavedObject;
    QString m_name;
    MCPDraft m_draft;
    QString m_savedSig;
    QString m_rawText;
    std::optional<QString> m_rawError;
    bool m_reveal = false;
    std::optional<QString> m_message;
    // Why the file could not be read at the last reload.
    std::optional<QString> m_readProblem;
    std::optional<CopyRequest> m_copyRequest;
};

} // namespace quorvel
