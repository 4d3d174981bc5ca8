#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The ICNS container the Dock and Finder read app icons from: a list of PNG images, each under the four-character
// type that names its pixel size.
namespace quorvel::icns {

struct Image {
    QByteArray type;
    QByteArray png;
};

// One image of an icon-set folder: its file name there, its ICNS type and its exact pixel size.
struct IconsetEntry {
    QString fileName;
    QByteArray type;
    int pixels = 0;
};

// The ten images of a full icon set, "icon_16x16.png" to "icon_512x512@2x.png", smallest first.
const QList<IconsetEntry>& iconsetEntries();

// The container holding the images in the given order.
QByteArray encode(const QList<Image>& images);

// Compiles an icon-set folder of PNG files into an ICNS file, written atomically. Every visible file in the folder
// must be an icon-set PNG of its slot's exact pixel size; throws Error (code 1) otherwise, FileError when a file
// cannot be read or written.
void compileIconset(const QString& folder, const QString& destination);

} // namespace quorvel::icns
