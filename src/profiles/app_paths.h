#pragma once

#include <QString>
#include <QUuid>

// Every location more than one part of the app needs, as absolute paths, under the home folder of the moment they
// are asked for. Nothing here creates a folder.
namespace quorvel::paths {

QString homeURL();
QString appSupportURL();
QString appDataURL();
QString profilesRootURL();
QString iconsURL();
QString runtimesURL();
QString binURL();
QString terminalURL();
QString profilesFileURL();
// The records of the data operations under way, beside the profile list they change.
QString operationsURL();
QString launchersURL();
QString claudeDesktopDefaultURL();
QString claudeCodeDefaultURL();

// A path as views show it: a text that begins with the home folder's path has that beginning replaced by "~". The
// test is on the text alone, so "/home/ann2" under the home "/home/ann" shows as "~2".
QString homeRelative(const QString& path);

// The 36-character upper-case text form of a profile id.
QString idText(const QUuid& id);

// The first group of the id's text form, lower-cased: eight hexadecimal digits that name a profile's items.
QString shortId(const QUuid& id);

} // namespace quorvel::paths
