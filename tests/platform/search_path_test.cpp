/*
 * Pins down how a PATH string is vetted, read out of configuration text and merged with another.
 * Most cases are literals with an exact expected result, where nullopt means no usable path was
 * found. The system default alone varies by machine, so it is put through the same vetting as a
 * shell's answer.
 */
#include "platform/search_path.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// A control character anywhere, even U+0085 beyond ASCII, rejects the whole answer, while an empty
// or relative entry is merely dropped. When nothing is left, as with "bin:.", the result is
// nullopt, not an empty string.
TEST(SearchPath, ShellAnswersAreCheckedFolderByFolder) {
    const struct {
        QString answer;
        std::optional<QString> checked;
    } cases[] = {
        {u"/usr/local/bin:/usr/bin:/bin"_s, u"/usr/local/bin:/usr/bin:/bin"_s},
        {u"/home/ann/My Tools/bin:/usr/bin"_s, u"/home/ann/My Tools/bin:/usr/bin"_s},
        // Empty and relative entries stand for the current folder.
        {u":/usr/bin::.:bin:/bin:"_s, u"/usr/bin:/bin"_s},
        {u"\x1b[H\x1b[2J\x1b[3J"_s, std::nullopt},
        {u"/usr/bin\x1b[H\x1b[2J"_s, std::nullopt},
        {u"/usr/bin\n/bin"_s, std::nullopt},
        {u"/usr/bin\u0085"_s, std::nullopt},
        {u"bin:."_s, std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(searchpath::checked(c.answer), c.checked) << c.answer.toStdString();
}

TEST(SearchPath, TheSystemsDefaultComesFromItsOwnFiles) {
    const struct {
        const char* text;
        std::optional<QString> path;
    } environmentFiles[] = {
        {"PATH=\"/usr/local/bin:/usr/bin:/bin\"\n", u"/usr/local/bin:/usr/bin:/bin"_s},
        {"# comment\nLANG=C\n  PATH='/opt/bin:/bin'  \nPATH=/usr/bin:/sbin\n", u"/usr/bin:/sbin"_s},
        {"export PATH=/usr/bin\n", u"/usr/bin"_s},
        {"MYPATH=/usr/bin\n# PATH=/usr/bin\n", std::nullopt},
        {"PATH=\"\"\n", std::nullopt},
        {"", std::nullopt},
    };
    // The last assignment wins, so /usr/bin:/sbin replaces /opt/bin:/bin.
    for (const auto& c : environmentFiles)
        EXPECT_EQ(searchpath::inEnvironmentFile(c.text), c.path) << c.text;

    // ENV_PATHS comes last to catch a lookup that matches the key by prefix. The value counts with
    // or without its leading "PATH=".
    const QByteArray loginDefs = "# ENV_PATH PATH=/commented\n"
                                 "ENV_SUPATH\tPATH=/usr/local/sbin:/usr/sbin:/usr/bin:/sbin:/bin\n"
                                 "ENV_PATH   /usr/local/bin:/usr/bin:/bin:/usr/games\n"
                                 "ENV_PATHS PATH=/wrong\n";
    EXPECT_EQ(searchpath::inLoginDefs(loginDefs, "ENV_PATH"), u"/usr/local/bin:/usr/bin:/bin:/usr/games"_s);
    EXPECT_EQ(searchpath::inLoginDefs(loginDefs, "ENV_SUPATH"), u"/usr/local/sbin:/usr/sbin:/usr/bin:/sbin:/bin"_s);
    EXPECT_EQ(searchpath::inLoginDefs("ENV_PATH\n", "ENV_PATH"), std::nullopt);

    const QString fallback = searchpath::systemDefault();
    EXPECT_TRUE(searchpath::checked(fallback)) << fallback.toStdString();
    // Splitting first demands a whole entry; a longer path containing /usr/bin would not do.
    EXPECT_TRUE(fallback.split(u':').contains(u"/usr/bin"_s)) << fallback.toStdString();
}

// Lookup takes the first match, so the user's folders must keep their lead; /usr/bin, in both
// lists, is not repeated.
TEST(SearchPath, AddsTheFoldersItLacksAfterItsOwn) {
    EXPECT_EQ(searchpath::withFoldersOf(u"/mine:/usr/bin"_s, u"/usr/local/bin:/usr/bin:/bin"_s),
              u"/mine:/usr/bin:/usr/local/bin:/bin"_s);
    EXPECT_EQ(searchpath::withFoldersOf(u"/usr/bin:/bin"_s, u"/bin"_s), u"/usr/bin:/bin"_s);
}

} // namespace
