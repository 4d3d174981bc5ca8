#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace quorvel {

// Starts a program that nobody waits for (a terminal window, say) with our own environment less the cleared
// variables and with the given variables laid over it; it is reaped as it ends, so it never lingers as a zombie.
// Throws Error with the system's reason when it cannot be started.
void startDetached(const QString& program, const QStringList& arguments, const QSet<QString>& clearedVariables = {},
                   const QMap<QString, QString>& variables = {});

} // namespace quorvel
