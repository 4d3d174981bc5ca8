/*
 * Keeps the state behind an editor for one kind of Markdown file in a profile's code folder: the
 * listed files, the selected path, the editor's text and the text last loaded or saved. A
 * selection goes through selectPath to loadSelected, which refills both texts; while they differ
 * the editor is dirty, and select parks the new path until answerUnsaved settles it. Actions that
 * add or remove files in this folder end by listing it again and loading the selected file from
 * disk, which replaces unsaved text.
 */
#include "setup/agents/agents_editor.h"

#include "platform/error.h"
#include "platform/one_line.h"
#include "platform/file_ops.h"
#include "platform/text.h"
#include "platform/trash.h"
#include "profiles/app_paths.h"
#include "profiles/failure_text.h"
#include "profiles/profile_store.h"
#include "setup/code_folder_profiles.h"
#include "setup/config/write_with_backup.h"
#include "setup/unreadable_file.h"
#include "setup/agents/agent_names.h"
#include "setup/agents/file_names.h"
#include "setup/agents/file_templates.h"
#include "setup/agents/file_transfer.h"
#include "setup/agents/front_matter.h"
#include "setup/text/save_failure.h"

#include <QFileInfo>
#include <QLocale>

#include <utility>

namespace quorvel {
namespace {

// Only a count of 1 takes the bare noun, so 0 reads as a plural; the noun must be one that forms
// its plural with an "s".
QString counted(int count, const QString& noun) {
    return QString::number(count) + u' ' + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

// Counts the parts between commas without the empty ones: "Read, Grep, Glob" gives 3, "Read,,Grep"
// gives 2 and an empty text 0. A part made of blanks still counts.
int toolCount(const QString& tools) {
    return int(tools.split(u',', Qt::SkipEmptyParts).size());
}

AgentsEditor::AgentsEditor(Profile profile, SetupKind kind, ProfileStore& store, QObject* parent)
    : QObject(parent), m_profile(std::move(profile)), m_kind(kind), m_store(store) {
    // otherProfiles reads the store at each call, so a change there only has to be announced, not
    // copied.
    connect(&m_store, &ProfileStore::profilesChanged, this, &AgentsEditor::stateChanged);
    reload();
}

void AgentsEditor::setProfile(const Profile& profile) {
    m_profile = profile;
    emit stateChanged();
}

void AgentsEditor::setQuery(const QString& query) {
    if (query == m_query)
        return;
    m_query = query;
    emit listChanged();
}

QList<AgentFile> AgentsEditor::filteredItems() const {
    if (m_query.isEmpty())
        return m_items;
    const QLocale locale;
    const QString needle = locale.toLower(m_query);
    QList<AgentFile> result;
    for (const AgentFile& item : m_items)
        if (locale.toLower(item.name + item.description + item.tools).contains(needle))
            result.append(item);
    return result;
}

// The row is looked up by path at each call because every listing replaces the rows. A path that
// is no longer listed gives none, and then isDirty is false and save does nothing.
std::optional<AgentFile> AgentsEditor::selectedItem() const {
    if (!m_selection)
        return std::nullopt;
    for (const AgentFile& item : m_items)
        if (item.url == *m_selection)
            return item;
    return std::nullopt;
}

void AgentsEditor::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    emit stateChanged();
}

bool AgentsEditor::isDirty() const {
    return selectedItem() && m_text != m_saved;
}

bool AgentsEditor::canSave() const {
    return isDirty() && !m_unreadable;
}

QStringList AgentsEditor::warnings() const {
    const std::optional<AgentFile> item = selectedItem();
    if (!item)
        return {};
    // The editor's text is empty after a failed read, so the reason for the failure takes the
    // place of the front matter checks.
    if (m_unreadable)
        return {*m_unreadable};
    return frontMatterWarnings(m_text, m_kind);
}

QList<Profile> AgentsEditor::otherProfiles() const {
    return profilesWithOtherCodeFolder(m_store.profiles(), m_profile);
}

AgentsEditor::SelectOutcome AgentsEditor::select(const std::optional<QString>& path) {
    if (path == m_selection)
        return SelectOutcome::unchanged;
    if (isDirty()) {
        // The pending value has two levels: the outer one says that a switch is waiting, the inner
        // one where to. A waiting switch to no selection is therefore not the same as no waiting
        // switch.
        m_pending = path;
        emit stateChanged();
        return SelectOutcome::askUnsaved;
    }
    selectPath(path);
    return SelectOutcome::switched;
}

void AgentsEditor::answerUnsaved(UnsavedAnswer answer) {
    // Taken out before the answer is acted on, so the question is settled whichever way the switch
    // below leaves, also when saving fails.
    const std::optional<std::optional<QString>> pending = std::exchange(m_pending, std::nullopt);
    switch (answer) {
    case UnsavedAnswer::saveAndSwitch:
        // A failed save stays on the current file with its text intact. When the selected file is
        // no longer listed there is nothing to save, and the switch goes ahead.
        if (selectedItem() && !save(false))
            break;
        if (pending)
            selectPath(*pending);
        break;
    case UnsavedAnswer::discard:
        if (pending)
            selectPath(*pending);
        break;
    case UnsavedAnswer::keepEditing:
        break;
    }
    emit stateChanged();
}

void AgentsEditor::reload() {
    // The listing must come first, since selectedItem searches these rows. A selection that is
    // still listed is kept; otherwise the first row is taken, or none when the folder lists as
    // empty.
    m_items = listFiles(m_profile.codeDir, m_kind);
    emit listChanged();
    if (!selectedItem())
        m_selection = m_items.isEmpty() ? std::nullopt : std::optional<QString>(m_items.first().url);
    loadSelected();
}

bool AgentsEditor::save(bool relist) {
    const std::optional<AgentFile> item = selectedItem();
    if (!item)
        return false;
    if (m_unreadable) {
        setMessage(QStringLiteral("Couldn't save: “%1” couldn't be read when it was opened, so it was left as it is.")
                       .arg(QFileInfo(item->url).fileName()));
        return false;
    }
    try {
        files::writeAtomically(item->url, m_text.toUtf8());
    } catch (const Error& error) {
        const std::optional<QString> refusal = folderRefusal(item->url);
        setMessage(refusal ? QStringLiteral("Couldn't save: ") + *refusal : saveFailure(item->url, error));
        return false;
    }
    // Reached only after the write succeeded, so a failed save leaves the editor dirty and the
    // text can be saved again.
    m_saved = m_text;
    // Listing again brings the row's name, description and date up to date with the saved text.
    // The editor isn't reloaded, so the text in it stays untouched.
    if (relist) {
        m_items = listFiles(m_profile.codeDir, m_kind);
        emit listChanged();
    }
    setMessage(QStringLiteral("Saved. Claude Code picks it up the next time a session starts."));
    return true;
}

void AgentsEditor::revert() {
    setText(m_saved);
}

void AgentsEditor::createNew(const QString& name) {
    if (text::trimBlanks(name).isEmpty())
        return;
    const QString folder = kindFolder(m_profile.codeDir, m_kind);
    const QString file = uniqueMarkdownURL(folder, slug(name));
    try {
        files::createFolders(folder);
        // The name inside the file comes from the path that was picked, not from the slug, so the
        // two agree even when the plain slug was already taken.
        files::writeAtomically(file, newFileTemplate(name, fileStem(file), m_kind).toUtf8());
    } catch (const Error& error) {
        setMessage(failureText(error, file));
        return;
    }
    // The new file has to be listed before it is selected: loadSelected finds files through the
    // rows and would otherwise show an empty editor.
    reload();
    selectPath(file);
}

void AgentsEditor::importFiles(const QStringList& paths) {
    int imported = 0;
    for (const QString& path : paths) {
        try {
            importFile(path, m_kind, m_profile.codeDir);
            // Counted only once importFile has returned: of three paths with one failing, the
            // message says 2, and the failure doesn't stop the others.
            ++imported;
        } catch (const Error&) {
            // Left out of the count, which is all the user is told.
        }
    }
    setMessage(QStringLiteral("Imported %1.").arg(counted(imported, noun())));
    reload();
}

void AgentsEditor::pull(const Profile& from) {
    const PullCounts counts = pullFiles(m_kind, from.codeDir, m_profile.codeDir);
    QString message = QStringLiteral("Pulled %1 from %2").arg(counted(counts.copied, noun()), oneLine(from.name));
    message += counts.skipped == 0 ? QStringLiteral(".")
                                   : QStringLiteral(" (%1 already here, kept as they are).").arg(counts.skipped);
    setMessage(message);
    reload();
}

QString AgentsEditor::trashTitle() const {
    const std::optional<AgentFile> item = selectedItem();
    return QStringLiteral("Move “%1” to the Trash?").arg(item ? oneLine(item->name) : QString());
}

void AgentsEditor::trashSelected() {
    if (const std::optional<AgentFile> item = selectedItem()) {
        try {
            files::moveToTrash(item->url);
        } catch (const Error&) {
            // The file stays listed after the reload, which shows the failure.
        }
    }
    // Cleared whether or not the move worked, so reload goes on to the first row.
    m_selection.reset();
    reload();
}

void AgentsEditor::copy(const QList<Profile>& to) {
    const std::optional<AgentFile> item = selectedItem();
    if (!item)
        return;
    QStringList names;
    for (const Profile& other : to) {
        const QString folder = kindFolder(other.codeDir, m_kind);
        try {
            // This copies the file as it is on disk; unsaved text in the editor is not part of it,
            // unlike in copyText and exportTo.
            copyUnique(item->url, folder);
        } catch (const Error&) {
            // A profile that fails is left out of the names and the rest still get their copy;
            // "Couldn't copy." appears only when no profile got one.
            continue;
        }
        names.append(oneLine(other.name));
    }
    setMessage(names.isEmpty() ? QStringLiteral("Couldn't copy.")
                               : QStringLiteral("Copied “%1” to %2. Existing files are never overwritten.")
                                     .arg(oneLine(item->name), names.join(QStringLiteral(", "))));
}

void AgentsEditor::duplicate() {
    const std::optional<AgentFile> item = selectedItem();
    if (!item)
        return;
    QString copy;
    try {
        copy = copyUnique(item->url, kindFolder(m_profile.codeDir, m_kind));
    } catch (const Error& error) {
        setMessage(QStringLiteral("Couldn't duplicate: ") + failureText(error));
        return;
    }
    reload();
    selectPath(copy);
}

QString AgentsEditor::copyText() {
    setMessage(QStringLiteral("Copied text."));
    return m_text;
}

void AgentsEditor::exportTo(const QString& chosen) {
    // A name typed without the ".md" extension (also "review.v2") still makes a Markdown file; one that is already
    // taken is not replaced, as nobody was asked about it.
    const bool bareName = QFileInfo(chosen).suffix().toLower() != u"md";
    // "review.v2" has the suffix "v2" and becomes "review.v2.md", while "notes.MD" is kept as
    // typed and skips the check for a taken name.
    const QString path = bareName ? chosen + QStringLiteral(".md") : chosen;
    if (bareName && files::exists(path, files::Links::DoNotFollow)) {
        setMessage(QStringLiteral("Couldn't export: “%1” already exists.").arg(oneLine(QFileInfo(path).fileName())));
        return;
    }
    try {
        files::writeAtomically(path, m_text.toUtf8());
    } catch (const Error& error) {
        setMessage(QStringLiteral("Couldn't export: ") + failureText(error, path));
        return;
    }
    setMessage(QStringLiteral("Exported to %1.").arg(oneLine(paths::homeRelative(path))));
}

// Names are compared exactly, letter case included, and empty ones are ignored. For the names a,
// b, a, a the second "a" puts it in the shared set and the third changes nothing, which leaves
// just "a".
QSet<QString> AgentsEditor::sharedNames() const {
    QSet<QString> seen;
    QSet<QString> shared;
    for (const AgentFile& item : m_items) {
        if (item.name.isEmpty())
            continue;
        if (seen.contains(item.name))
            shared.insert(item.name);
        seen.insert(item.name);
    }
    return shared;
}

// Lets errors pass to the callers, copy and duplicate, which each decide what to tell the user.
// The folder is created first because a profile may not have one of this kind yet.
QString AgentsEditor::copyUnique(const QString& source, const QString& folder) const {
    files::createFolders(folder);
    const QString destination = uniqueMarkdownURL(folder, fileStem(source));
    const QString stem = fileStem(destination);
    // The text is needed only for an agent whose copy got another stem. Commands, agents that keep
    // their stem and files that give no text here go to copyFileContent below.
    const std::optional<QString> text = m_kind == SetupKind::agents && stem != fileStem(source)
                                            ? files::readText(source, files::readLimit::text)
                                            : std::nullopt;
    // agentNameValue puts quotes around a stem such as 2025, which YAML would otherwise read as a
    // number instead of a name.
    const QString renamed = text ? withFrontMatterName(*text, agentNameValue(stem)) : QString();
    // A numbered copy of an agent is named after its file: Claude Code loads only one agent of each name.
    if (text && renamed != *text)
        files::writeAtomically(destination, renamed.toUtf8());
    else
        copyFileContent(source, destination);
    return destination;
}

QString AgentsEditor::noun() const {
    // The qualifier is needed: inside the class a plain noun would find this member, which takes
    // no argument, and hide the free function.
    return quorvel::noun(m_kind);
}

void AgentsEditor::loadSelected() {
    const std::optional<AgentFile> item = selectedItem();
    // Saving over a file that could not be read would replace what it holds with an empty editor's text.
    m_unreadable.reset();
    const std::optional<QString> content = item ? readEditableText(item->url, m_unreadable) : std::nullopt;
    // With nothing selected or nothing read, both texts are empty, so the editor starts out clean
    // in every case.
    m_text = content.value_or(QString());
    m_saved = m_text;
    // Tells that the text was replaced by a load; setText, which takes edits, announces only
    // stateChanged.
    emit editorLoaded();
    emit stateChanged();
}

void AgentsEditor::selectPath(const std::optional<QString>& path) {
    m_selection = path;
    loadSelected();
}

void AgentsEditor::setMessage(const QString& message) {
    m_message = message;
    emit stateChanged();
}

} // namespace quorvel
