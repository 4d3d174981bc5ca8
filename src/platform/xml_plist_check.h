#pragma once

#include <QByteArray>

namespace quorvel::plist {

// Whether data in the XML property-list form nests its arrays and dictionaries shallowly enough to hand to
// libplist. libplist's XML reader itself keeps its place without recursion, but freeing the tree it builds (also the
// part it built before it met an error) recurses once per level, as does our walk over the tree; a list thousands of
// levels deep would overflow the stack. The scan follows libplist's own reading of the text (comments, processing
// instructions, the document type, quoted attribute values, text and CDATA inside leaf values), so that every array
// or dictionary libplist opens is counted; where libplist gives up on the text the scan stops too.
bool isShallowXml(const QByteArray& data);

} // namespace quorvel::plist
