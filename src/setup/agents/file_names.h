#pragma once

#include <QString>

// How agent and command files are named.
namespace quorvel {

// The stem of a file name made from any text: see dashedName, cut to at most 240 bytes of UTF-8; "item" when
// nothing is left.
QString slug(const QString& text);

// The file name of a path without its last extension; a name whose only dot leads it has no extension.
QString fileStem(const QString& path);

// "<base>.md" in the folder, or "<base>-2.md", "<base>-3.md", ... : the first at which nothing exists, not even a
// dangling link. Nothing is created.
QString uniqueMarkdownURL(const QString& folder, const QString& base);

} // namespace quorvel
