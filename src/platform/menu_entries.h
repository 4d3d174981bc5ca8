#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

// The user's application menu: one desktop entry per app we list, its icon as PNG files in the icon theme every
// desktop falls back to, and a link at a plain path to the program it starts.
namespace quorvel::menu {

struct Entry {
    // The entry's file name without ".desktop": ASCII letters, digits, ".", "-" and "_".
    QString id;
    QString name;
    // What the entry starts. The entry runs it through a link named after the id in a folder of our own, so that
    // neither a space nor any character the launch rules reserve in the program's own path stops a desktop from
    // running it.
    QString program;
    // The icon's name in the theme (see installIcon); empty for none.
    QString icon;
    // What the icon was made from (a digest of the image file), so that a later write can tell whether the icon must
    // be made again; empty when unknown.
    QString iconSource;
    QStringList categories;
    // Types the entry opens (a link is passed to the program as its argument); empty for an entry that takes none.
    QStringList mimeTypes;
    // Listed in the menu; a hidden entry still opens its types.
    bool shown = true;
    // The bundle the entry stands for, when it stands for one.
    QString bundle;

    friend bool operator==(const Entry&, const Entry&) = default;
};

// $XDG_DATA_HOME/applications.
QString applicationsFolder();

// The entry file of an id.
QString entryPath(const QString& id);

// The link at a plain path through which the entry of the id runs its program.
QString programLink(const QString& id);

// Points the link of the id at the program, replacing what it pointed at in one step unless it already points there;
// gives the link's path. Throws FileError when it cannot be made.
QString linkProgram(const QString& id, const QString& program);

// The text of the entry's file.
QByteArray entryText(const Entry& entry);

// An entry we wrote, read back: everything but the program. None when there is no such file or it is not ours.
std::optional<Entry> readEntry(const QString& id);

// Writes the link to the program and then the entry, each only where it differs from what is there. Throws FileError
// when either cannot be written.
void writeEntry(const Entry& entry);

// Removes the entry, its link and the icon of its id; failures are ignored.
void removeEntry(const QString& id);

// Writes the image as "<name>.png" at each size the theme lists (16 to 512 pixels square, the image scaled into the
// square keeping its proportions). Throws FileError when a file cannot be written.
void installIcon(const QString& name, const QImage& image);

// Whether "<name>.png" is there at every size the theme lists.
bool iconInstalled(const QString& name);

} // namespace quorvel::menu
