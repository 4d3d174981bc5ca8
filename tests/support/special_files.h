#pragma once

#include <QString>

// Entries a running app leaves in its data folder that are neither files, folders nor links.
namespace quorvel::testsupport {

// A listening Unix socket bound at the path, closed again at once: the entry stays.
void makeSocket(const QString& path);

// A named pipe at the path.
void makeFifo(const QString& path);

} // namespace quorvel::testsupport
