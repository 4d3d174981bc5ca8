#include "setup/text/save_failure.h"

#include "platform/error.h"
#include "platform/file_ops.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// The file is named once, from the home folder, then the reason: the system's text names it whole again.
TEST(SaveFailure, NamesTheFileOnceFromTheHomeFolder) {
    const QString file = files::homePath() + u"/.claude-work/CLAUDE.md"_s;
    const struct {
        QString reason;
        QString expected;
    } cases[] = {
        {u"Existing file "_s + file + u" is not writable"_s,
         u"Couldn't save: ~/.claude-work/CLAUDE.md: Existing file is not writable"_s},
        {u"Permission denied"_s, u"Couldn't save: ~/.claude-work/CLAUDE.md: Permission denied"_s},
    };
    for (const auto& given : cases)
        EXPECT_EQ(saveFailure(file, FileError(file, given.reason)), given.expected) << given.reason.toStdString();
    const QString outside = u"/etc/claude/CLAUDE.md"_s;
    EXPECT_EQ(saveFailure(outside, FileError(outside, u"Read-only file system"_s)),
              u"Couldn't save: /etc/claude/CLAUDE.md: Read-only file system"_s);
    // A failure of another file, such as its backup, names that one as it is; any other says its own message.
    EXPECT_EQ(saveFailure(file, FileError(file + u".bak"_s, u"No space left on device"_s)),
              u"Couldn't save: ~/.claude-work/CLAUDE.md.bak: No space left on device"_s);
    EXPECT_EQ(saveFailure(file, Error(0, u"Another server is already called “files”."_s)),
              u"Couldn't save: Another server is already called “files”."_s);
}

} // namespace
