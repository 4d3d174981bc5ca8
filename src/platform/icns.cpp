/*
 * Packs a folder of PNG images into one ICNS container. compileIconset walks the fixed slot table,
 * checks each image it finds against its slot's size, then rejects stray names and an empty set.
 * Encoding and writing come last, so a folder that fails a check leaves the destination untouched.
 * The same table supplies file names, types, sizes and output order.
 */
#include "platform/icns.h"

#include "platform/error.h"
#include "platform/file_ops.h"

#include <QDir>
#include <QtEndian>

#include <optional>

namespace quorvel::icns {
namespace {

void appendBigEndian(QByteArray& out, quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// Width and height from the PNG header chunk, which must come first; none when the data is not a PNG.
std::optional<std::pair<quint32, quint32>> pngSize(const QByteArray& data) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    // The size fields end at byte 24: 8 bytes of signature, 4 of chunk length, 4 of chunk type at
    // offset 12, then width at 16 and height at 20. The length test must come first, as the reads
    // below are unchecked.
    if (data.size() < 24 || !data.startsWith(signature) || data.mid(12, 4) != "IHDR")
        return std::nullopt;
    return std::pair{qFromBigEndian<quint32>(data.constData() + 16), qFromBigEndian<quint32>(data.constData() + 20)};
}

// Matches the exact name, case included; null for a stranger. The pointer leads into the static
// table, so it stays valid.
const IconsetEntry* entryNamed(const QString& fileName) {
    for (const IconsetEntry& entry : iconsetEntries())
        if (entry.fileName == fileName)
            return &entry;
    return nullptr;
}

} // namespace

const QList<IconsetEntry>& iconsetEntries() {
    static const QList<IconsetEntry> entries{
        {QStringLiteral("icon_16x16.png"), "icp4", 16},    {QStringLiteral("icon_16x16@2x.png"), "ic11", 32},
        {QStringLiteral("icon_32x32.png"), "icp5", 32},    {QStringLiteral("icon_32x32@2x.png"), "ic12", 64},
        {QStringLiteral("icon_128x128.png"), "ic07", 128}, {QStringLiteral("icon_128x128@2x.png"), "ic13", 256},
        {QStringLiteral("icon_256x256.png"), "ic08", 256}, {QStringLiteral("icon_256x256@2x.png"), "ic14", 512},
        {QStringLiteral("icon_512x512.png"), "ic09", 512}, {QStringLiteral("icon_512x512@2x.png"), "ic10", 1024},
    };
    return entries;
}

QByteArray encode(const QList<Image>& images) {
    QByteArray body;
    for (const Image& image : images) {
        // Pads or cuts the type to exactly four bytes, since a reader finds the length field by
        // position.
        body.append(image.type.leftJustified(4, ' ', true));
        // The length counts its own 8-byte header: a PNG of 100 bytes is recorded as 108, and a
        // container with only that image as 116.
        appendBigEndian(body, quint32(image.png.size() + 8));
        body.append(image.png);
    }
    QByteArray out("icns");
    appendBigEndian(out, quint32(body.size() + 8));
    return out + body;
}

void compileIconset(const QString& folder, const QString& destination) {
    if (!files::isFolder(folder))
        throw FileError(folder, QStringLiteral("not an icon-set folder"));
    // Images go in the order of the entry list whatever the folder's listing order, so the output is reproducible.
    QList<Image> images;
    for (const IconsetEntry& entry : iconsetEntries()) {
        const QString path = folder + u'/' + entry.fileName;
        // An absent slot is no error, so a partial set compiles.
        if (!files::exists(path, files::Links::DoNotFollow))
            continue;
        const std::optional<QByteArray> png = files::readAll(path, files::readLimit::image);
        if (!png)
            throw FileError(path, QStringLiteral("cannot be read"));
        const auto size = pngSize(*png);
        if (!size)
            throw Error(1, QStringLiteral("%1: not a PNG image").arg(entry.fileName));
        if (size->first != quint32(entry.pixels) || size->second != quint32(entry.pixels))
            throw Error(1, QStringLiteral("%1: the image is %2 x %3 pixels, %4 x %4 expected")
                               .arg(entry.fileName)
                               .arg(size->first)
                               .arg(size->second)
                               .arg(entry.pixels));
        images.append({entry.type, *png});
    }
    // Folders are listed too, so a stray subfolder fails like a stray file; hidden entries are
    // left out and thus tolerated.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        if (!entryNamed(name))
            throw Error(1, QStringLiteral("%1: not an icon-set image name").arg(name));
    if (images.isEmpty())
        throw Error(1, QStringLiteral("%1: the icon set holds no images").arg(folder));
    files::writeAtomically(destination, encode(images));
}

} // namespace quorvel::icns
