#pragma once

#include <QString>
#include <QStringList>

// What every helper program shares: its arguments as text and its way of reporting a failure.
namespace quorvel::cli {

// The arguments after the program name, decoded as file names are.
QStringList arguments(int argc, char* argv[]);

// Prints "<program>: <message>" to standard error and gives the status to exit with.
int fail(const char* program, const QString& message, int status = 1);

} // namespace quorvel::cli
