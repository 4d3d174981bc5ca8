#pragma once

#include <QJsonValue>
#include <QString>

// What the list and the editor show about a server object of "mcpServers".
namespace quorvel {

// A string as it is; any other value as its compact JSON text (3, true, null, ["a"]).
QString jsonText(const QJsonValue& value);

// The second line of a server in the list: its "url", else its command and arguments; "" for a value that is not
// an object (absent included).
QString serverSubtitle(const QJsonValue& server);

// Whether the server object has a "url" member, of whatever type.
bool isRemoteServer(const QJsonValue& server);

// Whether a variable or header of this name likely holds a secret, so its value is masked.
bool isSensitiveName(const QString& name);

} // namespace quorvel
