#include "profiles/data/extension_copy.h"

#include "platform/data_copy.h"
#include "platform/error.h"
#include "platform/file_ops.h"
#include "profiles/profile.h"

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

const QString installations = u"extensions-installations.json"_s;

} // namespace

QString copyExtensions(const Profile& source, const Profile& target) {
    const QString from = source.desktopDir + u'/';
    const QString into = target.desktopDir + u'/';
    if (!files::exists(from + installations))
        return u"“%1” has no Desktop extensions."_s.arg(source.name);
    if (files::exists(into + installations))
        return u"“%1” already has Desktop extensions. Nothing was overwritten."_s.arg(target.name);

    const QString extensions = u"Claude Extensions"_s;
    const bool hasExtensions = files::exists(from + extensions);
    try {
        if (hasExtensions)
            files::copyDataItem(from + extensions, into + extensions);
    } catch (const Error& error) {
        return u"Copy failed: "_s + error.message();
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
        if (hasExtensions)
            files::tryRemoveItem(into + extensions);
        return u"Copy failed: "_s + error.message();
    }
    return u"Copied Desktop extensions to “%1”. Their settings and keys were not copied; re-enter them there."_s.arg(
        target.name);
}

} // namespace quorvel
