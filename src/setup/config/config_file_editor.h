#pragma once

#include "profiles/profile.h"
#include "setup/config/config_file.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class ProfileStore;

// The state behind the editor of one config file of a profile: the text being typed, the text last loaded or saved,
// the status line, and the pending copy to another profile. Nothing reaches the disk until save or copy.
class ConfigFileEditor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool exists READ exists NOTIFY existsChanged)
    Q_PROPERTY(bool isDirty READ isDirty NOTIFY dirtyChanged)
    Q_PROPERTY(bool unreadable READ unreadable NOTIFY unreadableChanged)

public:
    // Loads the file at once. store gives the other profiles a copy may go to.
    ConfigFileEditor(Profile profile, ConfigFile file, ProfileStore& store, QObject* parent = nullptr);

    const Profile& profile() const { return m_profile; }
    const ConfigFile& file() const { return m_file; }
    QString path() const;
    // The path as the header shows it, "~" for the home folder.
    QString displayPath() const;

    QString text() const;
    void setText(const QString& text);
    // For a view holding the text being typed, which may be too large to copy on every keystroke: read gives the
    // whole text when it is needed (Save, Copy, the JSON check), and asShown says whether the view still holds the
    // text it was last given through textChanged. Nothing is announced through textChanged, as the view has it.
    void setTypedText(std::function<QString()> read, bool asShown);
    // The text as last loaded or saved.
    QString saved() const { return m_saved; }
    // Whether the file existed at the last load or has been saved since.
    bool exists() const { return m_exists; }
    bool isDirty() const;
    // The file is there but could not be read (its permissions, its encoding, its size): saving over it is refused,
    // so nothing in it is lost, and the status line says why.
    bool unreadable() const { return m_unreadable; }
    std::optional<QString> message() const { return m_message; }

    // Why the text may not be saved as a JSON file, or none: it must be a JSON object. Blank text is valid. Copying
    // is not blocked by it.
    std::optional<QString> validationError() const;
    bool canSave() const;

    // The profiles a copy may go to: every profile whose Claude Code folder is not this one's.
    QList<Profile> otherProfiles() const;

    // Re-reads the file; the status line is cleared unless the file cannot be read.
    void load();
    void save();
    // Back to the text last loaded or saved; the disk is not touched and the status line stays.
    void revert();

    // Copying to another profile asks first: requestCopy sets the target while the question is up.
    std::optional<Profile> copyTarget() const { return m_copyTarget; }
    void requestCopy(const Profile& target);
    QString replaceTitle() const;
    QString replaceMessage() const;
    // "Replace": copies to the target, then clears it. "Cancel" and any other dismissal: clears it.
    void confirmCopy();
    void cancelCopy();
    // Writes the text as typed, saved or not and valid or not, over the target's file; this file is not touched.
    // Refused while this file cannot be read, as its empty text would blank the target's.
    void copy(const Profile& target);

signals:
    // The text was loaded, reverted, saved or set: views show text() and take it as the text they hold.
    void textChanged();
    void existsChanged();
    void dirtyChanged();
    void unreadableChanged();
    void messageChanged();
    void copyTargetChanged();
    // The list of other profiles may have changed.
    void otherProfilesChanged();

private:
    // announce: textChanged even when the text stays, so that views take it as the text they were given.
    void setTexts(const QString& text, const QString& saved, bool announce = false);
    void setExists(bool exists);
    void setUnreadable(bool unreadable);
    void setMessage(const std::optional<QString>& message);
    void setCopyTarget(const std::optional<Profile>& target);

    Profile m_profile;
    ConfigFile m_file;
    ProfileStore& m_store;
    QString m_text;
    QString m_saved;
    // While set, the text is the view's and m_text is out of date.
    std::function<QString()> m_read;
    // Whether the text last given to views is the saved one.
    bool m_shownIsSaved = true;
    bool m_exists = false;
    bool m_unreadable = false;
    std::optional<QString> m_message;
    std::optional<Profile> m_copyTarget;
};

} // namespace quorvel
