/*
 * Keeps the edited text in one of two places: in m_text, or in the view behind m_read while the
 * user types. Loading, setting, saving and reverting go through setTexts(), which drops m_read and
 * makes m_text current again. Saving and copying write through writeWithBackup(), refuse while
 * m_unreadable is set, and turn a thrown Error into the status message. The private setters for
 * the flags, the message and the copy target emit only on a real change.
 */
#include "setup/config/config_file_editor.h"

#include "platform/error.h"
#include "platform/one_line.h"
#include "platform/file_ops.h"
#include "profiles/app_paths.h"
#include "profiles/failure_text.h"
#include "profiles/profile_store.h"
#include "setup/code_folder_profiles.h"
#include "setup/config/write_with_backup.h"
#include "setup/text/save_failure.h"
#include "setup/unreadable_file.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringEncoder>

namespace quorvel {

ConfigFileEditor::ConfigFileEditor(Profile profile, ConfigFile file, ProfileStore& store, QObject* parent)
    : QObject(parent), m_profile(std::move(profile)), m_file(std::move(file)), m_store(store) {
    // Passed on without a cached list: otherProfiles() filters the store's current profiles on
    // each call.
    connect(&m_store, &ProfileStore::profilesChanged, this, &ConfigFileEditor::otherProfilesChanged);
    // Nothing can be connected to this object yet, so the signals of this first load reach no
    // view: a new view has to read the initial state itself.
    load();
}

QString ConfigFileEditor::path() const {
    return m_file.location(m_profile);
}

QString ConfigFileEditor::displayPath() const {
    return paths::homeRelative(path());
}

QString ConfigFileEditor::text() const {
    return m_read ? m_read() : m_text;
}

void ConfigFileEditor::setText(const QString& text) {
    setTexts(text, m_saved);
}

void ConfigFileEditor::setTypedText(std::function<QString()> read, bool asShown) {
    const bool wasDirty = isDirty();
    // The view is back at the text it was given, which m_text still holds, so later reads need not
    // go through the view.
    if (asShown)
        m_read = nullptr;
    else
        m_read = std::move(read);
    if (isDirty() != wasDirty)
        emit dirtyChanged();
}

// Example: "a" is loaded and the user types "ab". m_shownIsSaved is true, so the text is dirty
// without a call to m_read. After setText("b") and typing back to "a", m_shownIsSaved is false,
// and the full comparison finds the text clean.
bool ConfigFileEditor::isDirty() const {
    if (!m_read)
        return m_text != m_saved;
    // The view's text differs from the one it was given; only when that was not the saved text can it be the saved
    // text again, and only then is the whole text compared.
    return m_shownIsSaved || m_read() != m_saved;
}

std::optional<QString> ConfigFileEditor::validationError() const {
    if (!m_file.isJSON)
        return std::nullopt;
    const QString text = this->text();
    // The JSON parser reports an error for empty input, so blank text has to be accepted before it
    // gets there.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // A QString can hold half of a surrogate pair, which has no UTF-8 form. The encoder reports
    // that, where toUtf8() would silently put a substitute character in its place.
    QStringEncoder encoder(QStringEncoder::Utf8);
    const QByteArray data = encoder(text);
    if (encoder.hasError())
        return QStringLiteral("Invalid JSON: Not valid text.");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("Invalid JSON: ") + error.errorString();
    // Claude Code rejects the whole file otherwise.
    if (!document.isObject())
        return QStringLiteral("%1 must be a JSON object, with the settings between { and }.").arg(m_file.title);
    return std::nullopt;
}

// The cheap test for changes usually comes first, so an unchanged text is not parsed. save()
// itself checks only m_unreadable, so the JSON rule holds only where callers ask here first.
bool ConfigFileEditor::canSave() const {
    return isDirty() && !validationError() && !m_unreadable;
}

QList<Profile> ConfigFileEditor::otherProfiles() const {
    return profilesWithOtherCodeFolder(m_store.profiles(), m_profile);
}

void ConfigFileEditor::load() {
    const QString file = path();
    std::optional<QString> unreadable;
    const std::optional<QString> content = readEditableText(file, unreadable);
    setExists(files::exists(file));
    // Both flags are set before the texts, so a slot on textChanged already sees the state that
    // belongs to the new text.
    setUnreadable(unreadable.has_value());
    // Without content both texts become empty, so the editor starts clean instead of showing a
    // change nobody made.
    setTexts(content.value_or(QString()), content.value_or(QString()));
    setMessage(unreadable);
}

void ConfigFileEditor::save() {
    if (m_unreadable) {
        setMessage(QStringLiteral("Couldn't save: “%1” couldn't be read when it was opened, so it was left as it is.")
                       .arg(QFileInfo(path()).fileName()));
        return;
    }
    // Taken once, so that exactly the text written is also the one recorded as saved. A failed
    // write returns before setTexts(), which leaves the text dirty and ready for another try.
    const QString text = this->text();
    try {
        writeWithBackup(text, path());
    } catch (const Error& error) {
        setMessage(saveFailure(path(), error));
        return;
    }
    setTexts(text, text, true);
    setExists(true);
    setMessage(QStringLiteral("Saved. Applies the next time Claude Code starts in this profile."));
}

void ConfigFileEditor::revert() {
    setTexts(m_saved, m_saved);
}

void ConfigFileEditor::requestCopy(const Profile& target) {
    setCopyTarget(target);
}

QString ConfigFileEditor::replaceTitle() const {
    return QStringLiteral("Replace %1's %2?").arg(m_copyTarget ? oneLine(m_copyTarget->name) : QString(), m_file.title);
}

QString ConfigFileEditor::replaceMessage() const {
    // Only the file name is shown, and it is the same in both profiles because location changes
    // just the folder: "CLAUDE.md" gives "CLAUDE.md.quorvel-bak".
    return QStringLiteral("Their current file is kept next to it as “%1” the first time it is replaced.")
        .arg(QFileInfo(backupPath(path())).fileName());
}

void ConfigFileEditor::confirmCopy() {
    // A local copy, because copy() takes a reference and emits messageChanged: a slot that cancels
    // the question would otherwise clear the target while it is in use.
    if (const std::optional<Profile> target = m_copyTarget)
        copy(*target);
    setCopyTarget(std::nullopt);
}

void ConfigFileEditor::cancelCopy() {
    setCopyTarget(std::nullopt);
}

void ConfigFileEditor::copy(const Profile& target) {
    if (m_unreadable) {
        setMessage(QStringLiteral("Couldn't copy: “%1” couldn't be read when it was opened, so there is nothing to "
                                  "copy.")
                       .arg(QFileInfo(path()).fileName()));
        return;
    }
    try {
        // The question that led here promised the file's first version is kept.
        writeWithBackup(text(), m_file.location(target), Backup::required);
    } catch (const Error& error) {
        setMessage(QStringLiteral("Couldn't copy: ") + failureText(error, m_file.location(target)));
        return;
    }
    setMessage(QStringLiteral("Copied to %1.").arg(oneLine(target.name)));
}

void ConfigFileEditor::setTexts(const QString& text, const QString& saved, bool announce) {
    // Must be read before the members below change, as isDirty() works from them.
    const bool wasDirty = isDirty();
    // A view whose typed text is read through m_read is handed the new text even when it looks the same, so that both
    // agree again on the text it was given.
    const bool textChanging = announce || m_read || text != m_text;
    m_read = nullptr;
    m_text = text;
    m_saved = saved;
    if (textChanging) {
        // Set before textChanged goes out, since a view may answer that signal with
        // setTypedText(), whose isDirty() relies on it.
        m_shownIsSaved = text == saved;
        emit textChanged();
    }
    if (isDirty() != wasDirty)
        emit dirtyChanged();
}

void ConfigFileEditor::setExists(bool exists) {
    if (exists == m_exists)
        return;
    m_exists = exists;
    emit existsChanged();
}

void ConfigFileEditor::setUnreadable(bool unreadable) {
    if (unreadable == m_unreadable)
        return;
    m_unreadable = unreadable;
    emit unreadableChanged();
}

void ConfigFileEditor::setMessage(const std::optional<QString>& message) {
    if (message == m_message)
        return;
    m_message = message;
    emit messageChanged();
}

void ConfigFileEditor::setCopyTarget(const std::optional<Profile>& target) {
    if (target == m_copyTarget)
        return;
    m_copyTarget = target;
    emit copyTargetChanged();
}

} // namespace quorvel
