#pragma once

#include "platform/error.h"
#include "platform/unique_fd.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QDateTime;

// Free functions for the file-system work every layer shares. Operations that can fail throw FileError with the
// system's own text for the failure.
namespace quorvel::files {

enum class Links { Follow, DoNotFollow };

// Whether anything exists at the path. With DoNotFollow a dangling symbolic link counts as existing.
bool exists(const QString& path, Links links = Links::Follow);

bool isFolder(const QString& path);

// A regular file (links followed) that this process may run.
bool isExecutableFile(const QString& path);

// Creates the folder and its missing parents; succeeds when the folder already exists.
void createFolders(const QString& path);

// Creates the folder, and its missing parents as createFolders does, readable by its owner only (0700): it holds
// files that may carry secrets. An existing folder is tightened as by tightenFolder.
void createPrivateFolder(const QString& path);

// Takes the group's and others' permissions away from a folder (0755 becomes 0700); a symbolic link is followed to
// the folder it names. Nothing when there is no folder at the path. Throws FileError when the mode cannot be changed.
void tightenFolder(const QString& path);

// Copies a file, folder (recursively) or symbolic link (as a link) to a destination that must not exist yet.
// Permission bits are kept.
void copyItem(const QString& source, const QString& destination);

// Moves an item; fails instead of replacing an existing destination. Where the file system has no rename that
// refuses to replace, a file is moved by a hard link and an unlink and anything else by a rename once the
// destination is seen to be free; across file systems the item is copied and the source removed.
void moveItem(const QString& source, const QString& destination);

// Moves a file out of the way of a write that would replace it, to "<path>.<reason>-<local time>" (with "-2", "-3",
// ... when that is taken); where it cannot be moved, it is copied there. Gives the new path; throws when the file
// could be neither moved nor copied.
QString setAside(const QString& path, const QString& reason, const QDateTime& now);
// Keeps a copy of a file at the name setAside would give, leaving the file itself in place: the bytes of a file
// (through a final link, the bytes of the file it names), or a whole folder. Gives the copy's path; throws when no
// whole copy could be made (a copy cut short is removed).
QString keepCopyAside(const QString& path, const QString& reason, const QDateTime& now);
// setAside for a file that could not be read: "<path>.unreadable-<local time>".
QString setAsideUnreadable(const QString& path, const QDateTime& now);

// What tells one version of a file from another: a rewrite in place changes its size or time, a replacement its
// inode.
struct FileSignature {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    friend bool operator==(const FileSignature&, const FileSignature&) = default;
};
// The signature of what is at the path (links followed); none when nothing is there.
std::optional<FileSignature> fileSignature(const QString& path);

// Swaps two items of the same file system in one step, so each path always holds one whole item; where the file
// system cannot swap, three renames do it, undone when the second fails.
void exchangeItems(const QString& first, const QString& second);
// Removes a file, link or whole folder tree. Fails when nothing is there.
void removeItem(const QString& path);

// For clean-up whose failure the caller ignores: the same operations without throwing; true when they succeeded.
bool tryCreateFolders(const QString& path);
bool tryCreatePrivateFolder(const QString& path);
bool tryRemoveItem(const QString& path);

// Opens a file for reading only when it is a regular file (a final link followed). Files other programs place are
// read through this: the path is looked at before anything is opened, because opening a pipe waits for a writer and
// opening a terminal or device may wait for it or act on it; the open itself does not wait either, in case something
// else takes the file's place meanwhile. Invalid when the path names anything else or the file cannot be opened.
UniqueFd openRegularFile(const QString& path);

// The most a reader takes of a file of each kind, far above any real one: a larger file (a damaged or hostile
// Info.plist of gigabytes, say) is refused before anything is allocated for it, and its reader skips it as one that
// cannot be read. A log is streamed instead, and only one line of it is bounded.
namespace readLimit {
inline constexpr qint64 megabyte = 1000 * 1000;
inline constexpr qint64 propertyList = 16 * megabyte; // Info.plist, preferences: real ones hold kilobytes
inline constexpr qint64 json = 256 * megabyte;        // ".claude.json" keeps every project's history: tens of MB
inline constexpr qint64 desktopEntry = 1 * megabyte;  // desktop entries and mimeapps.list
inline constexpr qint64 text = 32 * megabyte;         // CLAUDE.md, agents and commands
inline constexpr qint64 image = 64 * megabyte;        // PNG images and icon sets
inline constexpr qint64 record = 1 * megabyte;        // the app's own small records (meta.json, the lock file)
inline constexpr qint64 syncedValue = 16 * megabyte;  // a value of the key-value store, written by another machine
inline constexpr qint64 logLine = 64 * megabyte;      // one line of a log read line by line
} // namespace readLimit

// Why a file gave nothing to read. The message is "<path>: <reason>", as for every FileError.
class ReadError final : public FileError {
public:
    enum class Kind {
        system,     // the system's own text, such as "Permission denied"
        notRegular, // a folder, pipe, socket or device, which is never opened for reading
        tooLarge,   // larger than the limit of its kind
        notText     // not valid UTF-8
    };
    ReadError(const QString& path, Kind kind, const QString& reason);
    Kind kind() const { return m_kind; }
    // The reason alone, without the path: the system's text, or a few words for the other kinds.
    QString reason() const { return m_reason; }

private:
    Kind m_kind;
    QString m_reason;
};

// The whole content of a regular file of at most maxBytes (a pipe, socket, device or folder is never opened, so a read
// cannot hang on one). Throws ReadError when it is missing, cannot be read, is no regular file or is larger.
QByteArray readFile(const QString& path, qint64 maxBytes);
// The whole content as UTF-8 text, as readFile; a file that is not valid UTF-8 throws too. A byte-order mark stays
// in the text, so that writing the text back gives the same bytes.
QString readTextFile(const QString& path, qint64 maxBytes);

// readFile and readTextFile for readers that skip what they cannot read: none for every failure.
std::optional<QByteArray> readAll(const QString& path, qint64 maxBytes);
std::optional<QString> readText(const QString& path, qint64 maxBytes);

// Who may read a file written here. OwnerOnly (0600) is for files that may hold secrets, whatever the mode of the
// file they replace; OwnerOnlyWhenNew gives 0600 to a file the write creates and leaves the mode of an existing one
// as its owner set it; Unchanged keeps that mode, or gives a new file the default one.
enum class Access { Unchanged, OwnerOnly, OwnerOnlyWhenNew };

// Replaces the file's content whole or not at all.
void writeAtomically(const QString& path, const QByteArray& data, Access access = Access::Unchanged);
// writeAtomically, unless the file already holds exactly these bytes (and, for OwnerOnly, no one but its owner may
// read it): a file rewritten at every start would otherwise cost a sync to disk each time and look changed to
// whoever watches it. Gives whether it wrote.
bool writeAtomicallyWhenChanged(const QString& path, const QByteArray& data, Access access = Access::Unchanged);

// Writes the file in place (not atomically), following a final link. Nothing is cut before the new bytes are sure to
// fit: the length is reserved first, and the bytes written over are kept in memory and put back when the write fails
// all the same (a file system without reservations, a size limit), so a failed write leaves the file as it was, and
// a file it created is removed again. Only a regular file is written.
void writeInPlace(const QString& path, const QByteArray& data);

// Sets the permission bits, for example 0755.
void setMode(const QString& path, unsigned mode);

// The permission bits of an item, not following a final link.
unsigned mode(const QString& path);

// The user's home folder as the system reports it ($HOME).
QString homePath();

// A leading "~" replaced by the home folder, "~name" by that user's; any other path as it stands.
QString expandTilde(const QString& path);

// The path of an item inside a folder, with one "/" between them.
QString joinPath(const QString& folder, const QString& name);

// Tilde expansion, absolute against the current folder, symbolic links resolved along the part of the path that
// exists, "." and ".." and empty components resolved, no trailing "/". Two paths name the same folder exactly when
// their normalised texts are equal.
QString normalizePath(const QString& path);

// The one key by which two paths are judged to name the same folder: the normalised path in Unicode NFC, so
// composed and decomposed spellings of a name (which the file system keeps apart) still count as one.
QString folderKey(const QString& path);

// Whether the path names an item below the folder (not the folder itself), judged by their folder keys.
bool liesInside(const QString& path, const QString& folder);

namespace detail {
// The rename moveItem tries first: renameat2 with RENAME_NOREPLACE, answering 0, or -1 with errno set. Tests put a
// function of their own in its place to play file systems without it; an empty function restores it.
using NoReplaceRename = std::function<int(const QByteArray& source, const QByteArray& destination)>;
void setNoReplaceRename(NoReplaceRename rename);

// The reservation writeInPlace makes before it writes past a file's end: fallocate of the length from the start,
// keeping the file's size, answering 0, or -1 with errno set. Tests put a function of their own in its place to play
// a full disk; an empty function restores it.
using Reserve = std::function<int(int fd, qint64 length)>;
void setReserve(Reserve reserve);
} // namespace detail

} // namespace quorvel::files
