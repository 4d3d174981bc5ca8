#pragma once

#include <QString>
#include <QStringList>

// Extended attributes: the metadata (download marks, desktop tags) a copied app carries along and that a signer
// wants gone.
namespace quorvel::xattrs {

// The names of the item's own attributes; symbolic links are not followed. Throws FileError when they cannot be
// listed.
QStringList names(const QString& path);

enum class Depth { ItemOnly, Recursive };

// Removes every attribute of the item, and with Recursive of everything below a folder, never following symbolic
// links. The system's "system." and "security." namespaces hold access lists, security labels and file
// capabilities, which are permissions rather than metadata, and are kept. Goes on past failures and gives one line
// per item that could not be cleared; empty when everything was cleared.
QStringList clearAll(const QString& path, Depth depth);

} // namespace quorvel::xattrs
