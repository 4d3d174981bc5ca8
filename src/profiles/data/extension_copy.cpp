#include "profiles/data/extension_copy.h"

#include "platform/data_copy.h"
#include "platform/error.h"
#include "platform/file_ops.h"
#include "profiles/failure_text.h"
#include "profiles/profile.h"

#include <QDir>
#include <QStringList>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

const QString installations = u"extensions-installations.json"_s;

void removeCopies(const QStringList& copies) {
    for (const QString& copy : copies)
        files::tryRemoveDataCopy(copy);
}

// Copies the source's extensions folder, or, when the target already has one (Claude makes it, empty, on its first
// start), each extension in it that the target lacks; an extension the target has stays as it is. Gives what it
// added. On failure what it added is removed again and the error is raised.
QStringList copyExtensionFolders(const QString& from, const QString& into) {
    if (!files::exists(from))
        return {};
    if (!files::isFolder(into)) {
        files::copyDataItem(from, into);
        return {into};
    }
    QStringList added;
    const QStringList names =
        QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    try {
        for (const QString& name : names) {
            const QString copy = into + u'/' + name;
            if (files::exists(copy, files::Links::DoNotFollow))
                continue;
            files::copyDataItem(from + u'/' + name, copy);
            added.append(copy);
        }
    } catch (const Error&) {
        removeCopies(added);
        throw;
    }
    return added;
}

} // namespace

QString copyExtensions(const Profile& source, const Profile& target) {
    const QString from = source.desktopDir + u'/';
    const QString into = target.desktopDir + u'/';
    if (!files::exists(from + installations))
        return u"“%1” has no Desktop extensions."_s.arg(source.name);
    if (files::exists(into + installations))
        return u"“%1” already has Desktop extensions. Nothing was overwritten."_s.arg(target.name);

    const QString extensions = u"Claude Extensions"_s;
    QStringList added;
    try {
        added = copyExtensionFolders(from + extensions, into + extensions);
    } catch (const Error& error) {
        return u"Copy failed: "_s + failureText(error);
    }
    const QString blocklist = u"extensions-blocklist.json"_s;
    if (files::exists(from + blocklist)) {
        try {
            files::copyDataItem(from + blocklist, into + blocklist);
        } catch (const Error&) {
            // A blocklist the target already has serves as well as the source's.
        }
    }
    try {
        files::copyDataItem(from + installations, into + installations);
    } catch (const Error& error) {
        removeCopies(added);
        return u"Copy failed: "_s + failureText(error);
    }
    return u"Copied Desktop extensions to “%1”. Their settings and keys were not copied; re-enter them there."_s.arg(
        target.name);
}

} // namespace quorvel
