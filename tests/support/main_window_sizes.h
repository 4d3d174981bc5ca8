#pragma once

#include <QSize>

namespace quorvel::testsupport {

// The size the main window gives the selected profile's page when it opens at its own size, with no card over the
// page. The main window's tests hold it to this, so that the page's tests shoot the page as the window shows it.
inline constexpr QSize profilePageSize(746, 640);

} // namespace quorvel::testsupport
