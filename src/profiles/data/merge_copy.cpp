/*
 * Walks a source tree depth first and adds up the files copied; a folder or file that fails adds 0
 * and the walk goes on.
 */
#include "profiles/data/merge_copy.h"

#include "platform/data_copy.h"
#include "platform/error.h"
#include "platform/file_ops.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel {
namespace {

int mergeItem(const QString& source, const QString& destination, files::Links links) {
    // Missing, and dangling links, count nothing.
    if (!files::exists(source))
        return 0;
    const QFileInfo info(source);
    // Only the top call passes Follow, so a link met further down is copied as a link and never
    // entered as a folder.
    const bool link = links == files::Links::DoNotFollow && info.isSymLink();
    if (!link && info.isDir()) {
        files::tryCreateFolders(destination);
        int copied = 0;
        const QStringList names =
            QDir(source).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names)
            copied += mergeItem(source + u'/' + name, destination + u'/' + name, files::Links::DoNotFollow);
        return copied;
    }
    if (!link && !info.isFile())
        return 0;
    // Not following links here means that even a dangling link at the destination holds its place
    // and is left alone.
    if (files::exists(destination, files::Links::DoNotFollow))
        return 0;
    files::tryCreateFolders(QFileInfo(destination).path());
    try {
        files::copyDataItem(source, destination, links);
        return 1;
    } catch (const Error&) {
        return 0;
    }
}

} // namespace

int mergeCopy(const QString& source, const QString& destination) {
    return mergeItem(source, destination, files::Links::Follow);
}

} // namespace quorvel
