#pragma once

#include <QString>

namespace quorvel {

// Copies what the destination lacks and never overwrites anything: folders are merged, a file is copied only when
// nothing exists at its place. Links inside the source are copied as links, so a link that points back up the
// tree cannot make the copy go round; a link given as the source is followed, so the destination never shares
// storage with it. Missing items, dangling links, sockets and pipes and whatever fails to copy are skipped. Gives
// the number of files (and links) added. Never fails.
int mergeCopy(const QString& source, const QString& destination);

} // namespace quorvel
