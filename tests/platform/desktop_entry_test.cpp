#include "platform/linux/desktop_entry.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

TEST(DesktopEntry, ExecArgumentsReadBackAsWritten) {
    const QStringList arguments{QStringLiteral("/home/a b/Claude.app/Contents/MacOS/Claude"),
                                QStringLiteral("say \"hi\" $HOME `x` back\\slash 100%"), QStringLiteral("ü")};
    QStringList quoted;
    for (const QString& argument : arguments)
        quoted.append(desktop::execArgument(argument));
    EXPECT_EQ(desktop::execWords(quoted.join(u' ') + QStringLiteral(" %u")), arguments + QStringList{"%u"});
    EXPECT_EQ(desktop::execWords(QStringLiteral("  claude   --flag  ")),
              (QStringList{QStringLiteral("claude"), QStringLiteral("--flag")}));
    EXPECT_TRUE(desktop::execWords(QString()).isEmpty());
}

TEST(DesktopEntry, SettingADefaultKeepsEveryOtherLine) {
    const QString type = QStringLiteral("x-scheme-handler/claude");
    struct Case {
        QByteArray before;
        QByteArray after;
    };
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
    EXPECT_EQ(desktop::defaultApplications(cases[3].before, type),
              (QStringList{QStringLiteral("old.desktop"), QStringLiteral("other.desktop")}));
    EXPECT_TRUE(desktop::defaultApplications(cases[4].before, type).isEmpty());
}

} // namespace
