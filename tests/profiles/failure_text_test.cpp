#include "profiles/failure_text.h"

#include "platform/error.h"

#include "test_home.h"

#include <gtest/gtest.h>

#include <optional>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// The item the user knows is named once, from the home folder, then the system's reason: never the file deep inside
// it, nor the staging name it was built under; a file outside it keeps its own name.
TEST(FailureText, NamesTheItemOnceFromTheHomeFolderThenTheReason) {
    const QString home = testsupport::home();
    const QString runtimes = home + u"/Library/Application Support/Quorvel/Runtimes.noindex/a39159dd"_s;
    const QString copy = runtimes + u"/Claude Personal.app"_s;
    const QString launchers = home + u"/Applications/Quorvel Profiles"_s;
    const QString launcher = launchers + u"/Claude Personal.app"_s;
    const struct {
        const char* what;
        QString item;
        QString path;
        QString reason;
        QString expected;
    } cases[] = {
        {"a file deep inside the copy's staging folder", copy,
         runtimes + u"/.building-ay2rm6aoadg2/Contents/Resources/big/f11.bin"_s, u"File too large"_s,
         u"~/Library/Application Support/Quorvel/Runtimes.noindex/a39159dd/Claude Personal.app: File too large"_s},
        {"a launcher's staging folder", launcher, launchers + u"/.3f2a9c1b-5e1d.building/Contents/MacOS"_s,
         u"Permission denied"_s, u"~/Applications/Quorvel Profiles/Claude Personal.app: Permission denied"_s},
        {"a file inside the item", copy, copy + u"/Contents/Info.plist"_s, u"No space left on device"_s,
         u"~/Library/Application Support/Quorvel/Runtimes.noindex/a39159dd/Claude Personal.app: No space left on "
         u"device"_s},
        {"the item itself, whose path the reason repeats", home + u"/.claude-work/CLAUDE.md"_s,
         home + u"/.claude-work/CLAUDE.md"_s, u"Existing file "_s + home + u"/.claude-work/CLAUDE.md is not writable"_s,
         u"~/.claude-work/CLAUDE.md: Existing file is not writable"_s},
        {"a source file outside the copy", home + u"/Library/Application Support/Quorvel/Profiles/Work"_s,
         home + u"/.claude/statsig/rootfile"_s, u"Permission denied"_s,
         u"~/.claude/statsig/rootfile: Permission denied"_s},
        {"a file beside the item, not hidden", home + u"/.claude-work/CLAUDE.md"_s,
         home + u"/.claude-work/CLAUDE.md.quorvel-bak"_s, u"No space left on device"_s,
         u"~/.claude-work/CLAUDE.md.quorvel-bak: No space left on device"_s},
        {"a path outside the home folder", copy, u"/Applications/Claude.app/Contents/Info.plist"_s,
         u"No such file or directory"_s, u"/Applications/Claude.app/Contents/Info.plist: No such file or directory"_s},
        {"no item", QString(), home + u"/Library/Mobile Documents/Quorvel/profiles"_s, u"Disk quota exceeded"_s,
         u"~/Library/Mobile Documents/Quorvel/profiles: Disk quota exceeded"_s},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.what);
        EXPECT_EQ(failureText(FileError(given.path, given.reason), given.item), given.expected);
        // A task's outcome holds the error as an Error: the file it is about goes with it.
        const std::optional<Error> held = FileError(given.path, given.reason);
        EXPECT_EQ(failureText(*held, given.item), given.expected);
    }
}

// A failure about no file says its message, with every path in the home folder from "~/".
TEST(FailureText, AnyOtherFailureSaysItsMessageWithHomeRelativePaths) {
    const QString home = testsupport::home();
    EXPECT_EQ(failureText(Error(0, u"Cannot start “"_s + home + u"/Applications/Claude.app/x”: Exec format error"_s)),
              u"Cannot start “~/Applications/Claude.app/x”: Exec format error"_s);
    EXPECT_EQ(failureText(Error(2, u"Could not prepare Claude for Work."_s), home + u"/x"_s),
              u"Could not prepare Claude for Work."_s);
}

} // namespace
