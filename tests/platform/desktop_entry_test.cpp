/*
 * Checks the text rules for desktop entries in both directions, on strings and byte arrays alone,
 * without touching a file. Arguments go through desktop::execArgument and come back through
 * desktop::execWords, so a change to the quoting on one side has to be matched on the other. The
 * last test edits the text of an associations file with withDefaultApplication and reads the
 * result back with defaultApplications.
 */
#include "platform/linux/desktop_entry.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

TEST(DesktopEntry, ExecArgumentsAreQuotedOnlyWhereTheRulesRequire) {
    struct Case {
        QString argument;
        QString written;
    };
    // Quoting and escaping are separate steps. A percent sign is doubled but needs no quotes,
    // while a space, an apostrophe or a leading tilde brings quotes and no escape. One backslash
    // in the argument ends up as four: the quoting makes two of it, and the string value doubles
    // both. A carriage return is escaped without quotes, unlike a newline or a tab. The empty
    // argument becomes a pair of quotes, since without them the word would vanish from the
    // command.
    const QList<Case> cases{
        {QStringLiteral("/opt/Quorvel.app/Contents/MacOS/quorvel"),
         QStringLiteral("/opt/Quorvel.app/Contents/MacOS/quorvel")},
        {QStringLiteral("/opt/Ünï-cödé_1.2+x=y,z@w/q"), QStringLiteral("/opt/Ünï-cödé_1.2+x=y,z@w/q")},
        {QStringLiteral("/opt/100%/q"), QStringLiteral("/opt/100%%/q")},
        {QStringLiteral("/home/a b/q"), QStringLiteral("\"/home/a b/q\"")},
        {QStringLiteral("/opt/it's"), QStringLiteral("\"/opt/it's\"")},
        {QStringLiteral("~/q"), QStringLiteral("\"~/q\"")},
        {QStringLiteral("/opt/a;b&c|d<e>f*g?h#i(j)"), QStringLiteral("\"/opt/a;b&c|d<e>f*g?h#i(j)\"")},
        // Inside quotes: \" \` \$ \\ escaped, then every backslash doubled as a string value.
        {QStringLiteral("/opt/a\"b$c`d\\e 100%/q"), QStringLiteral("\"/opt/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e 100%%/q\"")},
        // A line break never reaches the file as one.
        {QStringLiteral("/opt/a\nb\tc"), QStringLiteral("\"/opt/a\\nb\\tc\"")},
        {QStringLiteral("/opt/a\rb"), QStringLiteral("/opt/a\\rb")},
        {QString(), QStringLiteral("\"\"")},
    };
    for (const Case& c : cases) {
        const QString written = desktop::execArgument(c.argument);
        EXPECT_EQ(written, c.written) << c.argument.toStdString();
        // A raw line break would end the Exec line early and turn the rest of the argument into a
        // line of its own.
        EXPECT_FALSE(written.contains(u'\n') || written.contains(u'\r')) << c.argument.toStdString();
        // The field code behind the argument shows that the quoting closes where it should. It
        // comes back as %u, while a doubled percent sign comes back as a single one.
        EXPECT_EQ(desktop::execWords(written + QStringLiteral(" %u")), (QStringList{c.argument, QStringLiteral("%u")}))
            << c.argument.toStdString();
    }
}

// Several arguments joined by spaces must split at the same places again. The escapes are undone
// before the split: \s between a and b turns into a space and separates two words, whereas \t
// inside quotes becomes a tab that stays part of its word.
TEST(DesktopEntry, ExecArgumentsReadBackAsWritten) {
    const QStringList arguments{QStringLiteral("/home/a b/Claude.app/Contents/MacOS/Claude"),
                                QStringLiteral("say \"hi\" $HOME `x` back\\slash 100%"), QStringLiteral("ü")};
    QStringList quoted;
    for (const QString& argument : arguments)
        quoted.append(desktop::execArgument(argument));
    EXPECT_EQ(desktop::execWords(quoted.join(u' ') + QStringLiteral(" %u")), arguments + QStringList{"%u"});
    // Runs of spaces, also at either end, give no empty words; an empty word has to be written as
    // a pair of quotes.
    EXPECT_EQ(desktop::execWords(QStringLiteral("  claude   --flag  ")),
              (QStringList{QStringLiteral("claude"), QStringLiteral("--flag")}));
    EXPECT_TRUE(desktop::execWords(QString()).isEmpty());
    // The string escapes other programs write.
    EXPECT_EQ(desktop::execWords(QStringLiteral("a\\sb \"c\\td\"")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c\td")}));
}

TEST(DesktopEntry, SettingADefaultKeepsEveryOtherLine) {
    const QString type = QStringLiteral("x-scheme-handler/claude");
    struct Case {
        QByteArray before;
        QByteArray after;
    };
    // The cases cover a missing group, which is appended after a blank line; a missing key, which
    // goes right below the group's header; and a present key, whose line is replaced in place
    // along with its whole list. The same key in another group stays. Text is handled as bytes
    // because a line that is not valid UTF-8 has to survive unchanged, and a missing final newline
    // is added.
    const QList<Case> cases{
        {"", "[Default Applications]\nx-scheme-handler/claude=new.desktop;\n"},
        {"[Added Associations]\nimage/png=v.desktop;\n", "[Added Associations]\nimage/png=v.desktop;\n\n[Default "
                                                         "Applications]\nx-scheme-handler/claude=new.desktop;\n"},
        {"# mine\n[Default Applications]\ntext/html=b.desktop;\n\xff\xfe odd bytes\n",
         "# mine\n[Default Applications]\nx-scheme-handler/claude=new.desktop;\ntext/html=b.desktop;\n\xff\xfe odd "
         "bytes\n"},
        {"[Default Applications]\nx-scheme-handler/claude = old.desktop;other.desktop;\ntext/html=b.desktop;",
         "[Default Applications]\nx-scheme-handler/claude=new.desktop;\ntext/html=b.desktop;\n"},
        {"[Added Associations]\nx-scheme-handler/claude=kept.desktop;\n[Default Applications]\n",
         "[Added Associations]\nx-scheme-handler/claude=kept.desktop;\n[Default "
         "Applications]\nx-scheme-handler/claude=new.desktop;\n"},
    };
    for (const Case& c : cases) {
        const QByteArray after = desktop::withDefaultApplication(c.before, type, QStringLiteral("new.desktop"));
        EXPECT_EQ(after, c.after) << c.before.constData();
        EXPECT_EQ(desktop::defaultApplications(after, type), QStringList{QStringLiteral("new.desktop")});
    }
    // Reads the fourth case before the edit: spaces around the equals sign are dropped and the
    // list keeps its order. This line and the next pick cases by position, so a case inserted
    // earlier in the list shifts them.
    EXPECT_EQ(desktop::defaultApplications(cases[3].before, type),
              (QStringList{QStringLiteral("old.desktop"), QStringLiteral("other.desktop")}));
    // In the fifth case the key stands under Added Associations before the edit, which does not
    // make it a default.
    EXPECT_TRUE(desktop::defaultApplications(cases[4].before, type).isEmpty());
}

} // namespace
