/*
 * Keeps the servers of one config file together with a single server being edited, and tells the
 * view through signals what to redraw. Selecting, adding a preset, reverting and reloading all go
 * through loadSelection, which refills name, draft and raw text together; later edits go through
 * changeDraft, which keeps the raw text in step. Unsaved changes are found by comparing a
 * signature of name and draft with the one taken at load or save. Writes go through
 * editMCPServers, which works on the file as it is on disk, so m_servers is replaced by its result
 * afterwards.
 */
#include "setup/mcp/mcp_editor.h"

#include "platform/error.h"
#include "platform/one_line.h"
#include "platform/text.h"
#include "profiles/app_paths.h"
#include "profiles/failure_text.h"
#include "profiles/profile_store.h"
#include "setup/mcp/mcp_config.h"
#include "setup/mcp/mcp_server_info.h"
#include "setup/text/save_failure.h"

#include <QCollator>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <utility>

namespace quorvel {
namespace {

void sortNames(QStringList& names) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names the collator holds equal, such as "API" and "api", keep the order of the object's
    // keys, so the list doesn't shuffle between redraws.
    std::stable_sort(names.begin(), names.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
}

// The key, or the key followed by "-2", "-3", ..., whichever the servers do not hold yet.
QString freeKey(const QJsonObject& servers, const QString& key) {
    // With "memory" and "memory-2" taken, "memory" gives "memory-3".
    QString free = key;
    for (int n = 2; servers.contains(free); ++n)
        free = key + u'-' + QString::number(n);
    return free;
}

// For a draft and a const draft alike.
template <typename Draft> auto& rowsOf(Draft& draft, MCPEditor::RowList list) {
    switch (list) {
    case MCPEditor::RowList::args:
        return draft.args;
    case MCPEditor::RowList::env:
        return draft.env;
    case MCPEditor::RowList::headers:
        break;
    }
    return draft.headers;
}

QString joined(const QList<Profile>& profiles) {
    QStringList names;
    for (const Profile& profile : profiles)
        names.append(oneLine(profile.name));
    return names.join(QStringLiteral(", "));
}

} // namespace

MCPEditor::MCPEditor(Profile profile, ProfileStore& store, QObject* parent)
    : QObject(parent), m_profile(std::move(profile)), m_store(store) {
    // otherProfiles and canCopy ask the store each time, so a change there only needs a redraw.
    // The store is held by reference and must outlive the editor.
    connect(&m_store, &ProfileStore::profilesChanged, this, &MCPEditor::stateChanged);
    reload();
}

void MCPEditor::setProfile(const Profile& profile) {
    m_profile = profile;
    emit stateChanged();
}

void MCPEditor::setTarget(MCPTarget target) {
    if (target == m_target)
        return;
    m_target = target;
    // Both are cleared before reload, which would otherwise keep a server of the same name
    // selected in the other file, or carry the unsaved preset over to it.
    m_selection.reset();
    m_unsaved = false;
    reload();
}

QString MCPEditor::configPath() const {
    return mcpConfigURL(m_profile, m_target);
}

QString MCPEditor::displayPath() const {
    return paths::homeRelative(configPath());
}

QStringList MCPEditor::serverNames() const {
    QStringList names = m_servers.keys();
    sortNames(names);
    return names;
}

QStringList MCPEditor::listedNames() const {
    QStringList names = m_servers.keys();
    // m_unsaved is only true while there is a selection, so reading it here needs no check. Code
    // that clears the selection must clear the flag too.
    if (m_unsaved)
        names.append(*m_selection);
    sortNames(names);
    return names;
}

QJsonValue MCPEditor::listedServer(const QString& key) const {
    if (m_unsaved && key == *m_selection)
        return m_draft.json();
    return m_servers.value(key);
}

void MCPEditor::select(const std::optional<QString>& key) {
    // Picking the selected row again does nothing, so the edits in progress stay.
    if (key == m_selection)
        return;
    const bool hadUnsaved = m_unsaved;
    m_selection = key;
    m_unsaved = false;
    loadSelection();
    // Leaving an unsaved preset takes its row out of the list. In other cases the rows stay the
    // same and no redraw of the list is needed.
    if (hadUnsaved)
        emit listChanged();
}

void MCPEditor::setName(const QString& name) {
    if (name == m_name)
        return;
    m_name = name;
    emit stateChanged();
}

// The change is made on a copy because changeDraft needs the old draft in m_draft to tell whether
// the server object differs.
void MCPEditor::updateDraft(const std::function<void(MCPDraft&)>& change) {
    MCPDraft draft = m_draft;
    change(draft);
    changeDraft(draft);
}

const QList<MCPRow>& MCPEditor::rows(RowList list) const {
    return rowsOf(m_draft, list);
}

void MCPEditor::setRowName(RowList list, const QUuid& row, const QString& name) {
    // An id no row has leaves the draft as it was. Rows are found by id, not position, so a
    // removed row doesn't shift the target of an edit.
    updateDraft([&](MCPDraft& draft) {
        for (MCPRow& candidate : rowsOf(draft, list))
            if (candidate.id == row)
                candidate.a = name;
    });
}

void MCPEditor::setRowValue(RowList list, const QUuid& row, const QString& value) {
    updateDraft([&](MCPDraft& draft) {
        for (MCPRow& candidate : rowsOf(draft, list))
            if (candidate.id == row)
                candidate.b = value;
    });
}

void MCPEditor::addRow(RowList list) {
    // The new row gets its id from the default in MCPRow. Being blank, it doesn't reach json(), so
    // the raw text and the dirty state stay until a name or argument is typed.
    updateDraft([list](MCPDraft& draft) { rowsOf(draft, list).append(MCPRow{}); });
}

void MCPEditor::removeRow(RowList list, const QUuid& row) {
    updateDraft([list, row](MCPDraft& draft) {
        rowsOf(draft, list).removeIf([&](const MCPRow& candidate) { return candidate.id == row; });
    });
}

QList<MCPDraft::Kind> MCPEditor::kindChoices() const {
    if (m_target == MCPTarget::desktop)
        return {MCPDraft::Kind::stdio};
    return allMCPKinds();
}

QStringList MCPEditor::problems() const {
    return m_draft.problems(m_target);
}

void MCPEditor::setReveal(bool reveal) {
    if (reveal == m_reveal)
        return;
    m_reveal = reveal;
    emit stateChanged();
}

bool MCPEditor::masks(RowList list, const QString& rowName) const {
    return list != RowList::args && !m_reveal && isSensitiveName(rowName);
}

// Only stores what was typed. The draft follows in applyRawJSON, and a draft edit that changes the
// server object before then overwrites this text.
void MCPEditor::setRawText(const QString& text) {
    if (text == m_rawText)
        return;
    m_rawText = text;
    emit stateChanged();
}

// Text that doesn't parse, or isn't an object, sets the error and leaves the draft alone. On
// success the form must be rebuilt, since fromJSON gives the rows new ids.
void MCPEditor::applyRawJSON() {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(m_rawText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        m_rawError = error.errorString();
    } else if (!document.isObject()) {
        m_rawError = QStringLiteral("A server must be a JSON object.");
    } else {
        // Cleared here because changeDraft clears the error only when the server object changes,
        // and the corrected text may describe the same server as before.
        m_rawError.reset();
        changeDraft(MCPDraft::fromJSON(document.object()));
        emit editorLoaded();
    }
    emit stateChanged();
}

// Compares content, so typing a change and taking it back leaves the server clean. A preset's
// saved signature is empty, which no real signature is, so it counts as dirty from the start.
bool MCPEditor::isDirty() const {
    return m_selection && signature() != m_savedSig;
}

std::optional<QString> MCPEditor::nameProblem() const {
    const QString candidate = text::trimBlanks(m_name);
    if (candidate.isEmpty())
        return QStringLiteral("Give the server a name.");
    // The server's own key is let through first; the next test would report it as taken by another
    // server. Letter case counts in keys, so "Git" and "git" are two servers.
    if (candidate == m_selection)
        return std::nullopt;
    if (m_servers.contains(candidate))
        return QStringLiteral("Another server is already called “%1”.").arg(oneLine(candidate));
    return std::nullopt;
}

// Asks for less than problems(): a command that can't be found or a URL with an odd prefix only
// warns, while an empty one blocks saving.
bool MCPEditor::canSave() const {
    if (!m_selection || !isDirty() || nameProblem())
        return false;
    if (m_draft.kind == MCPDraft::Kind::stdio)
        return !text::trimBlanks(m_draft.command).isEmpty();
    return !m_draft.url.isEmpty();
}

QList<Profile> MCPEditor::otherProfiles() const {
    QList<Profile> others = m_store.profiles();
    others.removeIf([&](const Profile& other) { return other.id == m_profile.id; });
    return others;
}

bool MCPEditor::canCopy() const {
    // performCopy takes the server from m_servers, not from the draft, so copying waits until the
    // two agree.
    return m_selection && !m_unsaved && !isDirty() && !otherProfiles().isEmpty();
}

void MCPEditor::reload() {
    m_servers = readMCPConfig(configPath()).servers;
    // A file that cannot be read lists no servers: the reason is told at once rather than at the first save.
    const std::optional<QString> problem = mcpConfigProblem(configPath());
    // A message about an unreadable file goes once the file reads again, recognised by being equal
    // to the last read problem. Other messages stay.
    if (problem)
        m_message = problem;
    else if (m_message && m_message == m_readProblem)
        m_message.reset();
    m_readProblem = problem;
    emit listChanged();
    // A selection that still exists is loaded again, which drops its edits; an unsaved preset
    // returns to the preset's values. If the server is gone, the first name in sorted order is
    // selected, or none when the list is empty.
    if (m_unsaved || (m_selection && m_servers.contains(*m_selection))) {
        loadSelection();
        return;
    }
    const QStringList names = serverNames();
    m_selection = names.isEmpty() ? std::nullopt : std::optional<QString>(names.first());
    loadSelection();
}

void MCPEditor::revert() {
    loadSelection();
}

void MCPEditor::save() {
    if (!m_selection || !canSave())
        return;
    const QString old = *m_selection;
    const QString name = text::trimBlanks(m_name);
    const QJsonObject server = m_draft.json();
    const bool written = !m_unsaved; // an added preset's key was never written by this pane
    // The servers of the file when a server there already has the name.
    std::optional<QJsonObject> onDisk;
    // The edit runs on the file's present servers, and throwing from it stops before anything is
    // written. Renaming "a" to "b" while the file holds a "b" is refused; saving "a" as "a"
    // replaces it; a new preset "fetch" is refused if "fetch" has appeared meanwhile.
    try {
        m_servers = editMCPServers(configPath(), [&](QJsonObject& servers) {
            // The file as it is now: a server Claude Code added under this name meanwhile is not the one edited here.
            if (servers.contains(name) && (name != old || !written)) {
                onDisk = servers;
                throw Error(0, QStringLiteral("Another server is already called “%1”.").arg(oneLine(name)));
            }
            // A rename drops the old key in the same write, so the file never holds the server
            // twice. A preset that was never written has no old entry, and one found under that
            // key belongs to someone else.
            if (name != old && written)
                servers.remove(old);
            servers.insert(name, server);
        });
    } catch (const Error& error) {
        // Set only for a name clash. When reading or writing fails, m_servers and the list stay as
        // they were.
        if (onDisk) {
            // The list shows the file as it is now, so the server the message names is there to see; the edits stay,
            // and the name must change before they can be saved. An added preset whose key the file now holds moves to
            // a free one, so that both rows are listed.
            m_servers = *onDisk;
            if (m_unsaved)
                m_selection = freeKey(m_servers, old);
            emit listChanged();
        }
        setMessage(saveFailure(configPath(), error));
        return;
    }
    m_selection = name;
    m_unsaved = false;
    // The trimmed name goes in before the signature is taken; with " fetch " still in m_name, the
    // signature would not be that of the saved name.
    m_name = name;
    m_savedSig = signature();
    emit listChanged();
    setMessage(QStringLiteral("Saved “%1”. Applies the next time %2 starts.").arg(oneLine(name), rawValue(m_target)));
}

void MCPEditor::addPreset(const MCPPreset& preset) {
    // Only saved servers are checked, since an earlier unsaved preset is replaced by this one.
    // With "fetch" saved, the preset comes in as "fetch-2".
    const QString key = freeKey(m_servers, preset.key);
    m_selection = key;
    m_unsaved = true;
    m_unsavedObject = preset.dict;
    loadSelection();
    emit listChanged();
    setMessage(QStringLiteral("Added “%1”, not saved yet. %2")
                   .arg(oneLine(key), preset.todo ? *preset.todo + QStringLiteral(" Then Save to write it.")
                                                  : QStringLiteral("Review the details, then Save to write it.")));
}

void MCPEditor::removeSelected() {
    if (!m_selection)
        return;
    const QString old = *m_selection;
    // An unsaved preset is just forgotten, without touching the file. For a saved server, a failed
    // write returns early with selection and edits intact.
    if (!m_unsaved) {
        try {
            m_servers = editMCPServers(configPath(), [&](QJsonObject& servers) { servers.remove(old); });
        } catch (const Error& error) {
            setMessage(QStringLiteral("Couldn't remove: ") + failureText(error, configPath()));
            return;
        }
    }
    // Must come before loadSelection, which would otherwise load the preset's object under the
    // next server's name.
    m_unsaved = false;
    const QStringList names = serverNames();
    m_selection = names.isEmpty() ? std::nullopt : std::optional<QString>(names.first());
    loadSelection();
    emit listChanged();
    setMessage(QStringLiteral("Removed “%1”.").arg(oneLine(old)));
}

QString MCPEditor::removeTitle() const {
    return QStringLiteral("Remove “%1” from %2?").arg(oneLine(m_selection.value_or(QString())), rawValue(m_target));
}

void MCPEditor::requestCopy(const QList<Profile>& to) {
    if (!m_selection)
        return;
    m_copyRequest = CopyRequest{*m_selection, to};
    emit stateChanged();
}

QString MCPEditor::copyTitle() const {
    if (!m_copyRequest)
        return {};
    return QStringLiteral("Copy “%1” to %2?").arg(oneLine(m_copyRequest->server), joined(m_copyRequest->to));
}

void MCPEditor::performCopy() {
    // The request is taken out first, so it is over whatever happens next and a second call copies
    // nothing. It holds only the server's name; if a reload has dropped that server, nothing is
    // written.
    const std::optional<CopyRequest> request = std::exchange(m_copyRequest, std::nullopt);
    if (!request || !m_servers.contains(request->server)) {
        emit stateChanged();
        return;
    }
    const QJsonValue server = m_servers.value(request->server);
    QList<Profile> copied;
    for (const Profile& other : request->to) {
        try {
            // Replaces a server of the same name in the other profile. Each profile is tried on
            // its own: copying to A, B and C with B failing reports A and C.
            editMCPServers(mcpConfigURL(other, m_target),
                           [&](QJsonObject& servers) { servers.insert(request->server, server); });
        } catch (const Error&) {
            continue;
        }
        copied.append(other);
    }
    setMessage(copied.isEmpty() ? QStringLiteral("Couldn't copy.")
                                : QStringLiteral("Copied “%1” to %2.").arg(oneLine(request->server), joined(copied)));
}

void MCPEditor::cancelCopy() {
    if (!m_copyRequest)
        return;
    m_copyRequest.reset();
    emit stateChanged();
}

QString MCPEditor::footer() const {
    return QStringLiteral("Changes apply the next time %1 starts. Quit it in Quorvel first if it's running, since it "
                          "can rewrite this file when it closes.")
        .arg(rawValue(m_target));
}

// Built from json(), so blank rows and the order of variables don't count as changes, while the
// order of arguments does.
QString MCPEditor::signature() const {
    return m_name + QChar(0) + prettyJSONText(m_draft.json());
}

void MCPEditor::loadSelection() {
    const QJsonValue value =
        m_unsaved ? QJsonValue(m_unsavedObject) : (m_selection ? m_servers.value(*m_selection) : QJsonValue());
    // A selected value that is not an object, such as a string, stays selected but leaves the form
    // empty.
    if (m_selection && value.isObject()) {
        m_name = *m_selection;
        m_draft = MCPDraft::fromJSON(value.toObject());
        // Taken from the draft, not from the file's value, so that it matches what Save would
        // write. A stored "type": "stdio" is not shown and doesn't make the server dirty, as the
        // signature comes from the same draft.
        m_rawText = prettyJSONText(m_draft.json());
        m_rawError.reset();
        // An added preset is not in the file yet, so it stays unsaved until Save writes it.
        m_savedSig = m_unsaved ? QString() : signature();
    } else {
        m_name.clear();
        m_draft = MCPDraft();
        m_savedSig.clear();
        m_rawText.clear();
    }
    emit editorLoaded();
    emit stateChanged();
}

void MCPEditor::changeDraft(const MCPDraft& draft) {
    const QString before = prettyJSONText(m_draft.json());
    m_draft = draft;
    const QString after = prettyJSONText(m_draft.json());
    // When the server object stays the same, the raw text is left alone, so adding a blank row
    // doesn't wipe JSON that is typed but not applied yet.
    if (after != before) {
        m_rawText = after;
        m_rawError.reset();
    }
    emit stateChanged();
}

void MCPEditor::setMessage(const QString& message) {
    m_message = message;
    emit stateChanged();
}

} // namespace quorvel
