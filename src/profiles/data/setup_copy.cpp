/*
 * Carries Claude settings into a folder item by item, filling gaps only. Both entry points go
 * through one helper, which turns a failed copy into "not copied", so one bad item does not stop
 * those after it.
 */
#include "profiles/data/setup_copy.h"

#include "platform/data_copy.h"
#include "platform/error.h"
#include "platform/file_ops.h"
#include "profiles/app_paths.h"
#include "profiles/profile.h"

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// Copies the item into the folder unless the folder has something of that name; true when it was copied.
bool copyIfMissing(const QString& fromFolder, const QString& toFolder, const QString& item) {
    const QString source = fromFolder + u'/' + item;
    const QString destination = toFolder + u'/' + item;
    // The destination is tested without following links, so even a link that leads nowhere counts
    // as present and is not replaced.
    if (!files::exists(source) || files::exists(destination, files::Links::DoNotFollow))
        return false;
    // Nothing is checked here: if the folder could not be made, the copy below fails and gives
    // false.
    files::tryCreateFolders(toFolder);
    try {
        files::copyDataItem(source, destination);
        return true;
    } catch (const Error&) {
        return false;
    }
}

} // namespace

int copyClaudeSetup(const Profile& source, const Profile& target) {
    int copied = 0;
    for (const QString& item :
         {u"settings.json"_s, u"CLAUDE.md"_s, u"agents"_s, u"commands"_s, u"skills"_s, u"hooks"_s, u"output-styles"_s})
        copied += copyIfMissing(source.codeDir, target.codeDir, item);
    copied += copyIfMissing(source.desktopDir, target.desktopDir, u"claude_desktop_config.json"_s);
    return copied;
}

void seedClaudeJSON(const QString& codeDir) {
    copyIfMissing(paths::homeURL(), codeDir, u".claude.json"_s);
}

} // namespace quorvel
