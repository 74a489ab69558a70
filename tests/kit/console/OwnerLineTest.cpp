/*
 * Checks the command line built for an owner: the first name is cut from the full name, and the
 * name and the computer's name are quoted as shell words.
 */
#include "kit/console/OwnerLine.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

TEST(OwnerLine, IsOneLineOfTheOwnerCommand)
{
    EXPECT_EQ(OwnerLine::line(u"BKEY", u"Agnieszka Nowak", u"Pracownia"),
              "sudo plivok-serwer reruvu wlasciciel BKEY 'Agnieszka' 'Pracownia'");
}

TEST(OwnerLine, TheFirstNameIsTheFirstPieceOfTheFullName)
{
    const std::pair<QString, QString> cases[] = {
        {"Jan Maria Rokita", "Jan"},
        {"  Ola   Kowal ", "Ola"},
        {"", "Ty"},
        {"   ", "Ty"},
    };
    for (const auto& [full, first] : cases)
        EXPECT_EQ(OwnerLine::firstName(full), first) << full.toStdString();
}

// What the shell must take literally, written out by hand as a shell would need it.
TEST(OwnerLine, WordsKeepEveryCharacterAwayFromTheShell)
{
    // A quote inside plain text closes the single quotes, is escaped and reopens them. A control
    // character switches the whole word to $'...', where quotes, backslashes and "!" turn into
    // octal as well: a tab gives \011, "'" gives \047.
    const std::pair<QString, QString> cases[] = {
        {"Ola", "'Ola'"},
        {R"(Mac "mini")", R"('Mac "mini"')"},
        {"$HOME `id` \\ !! !$", "'$HOME `id` \\ !! !$'"},
        {"it's", R"('it'\''s')"},
        {"", "''"},
        {"dwa\nwiersze", R"($'dwa\012wiersze')"},
        {"tab\tit's \\ !", R"($'tab\011it\047s \134 \041')"},
        {QString::fromUtf8("Łódź\r"), QString::fromUtf8(R"($'Łódź\015')")},
    };
    for (const auto& [text, word] : cases)
        EXPECT_EQ(OwnerLine::shellWord(text), word) << text.toStdString();
}

TEST(OwnerLine, AComputerWithoutANameIsNamedAsOne)
{
    // An empty computer name falls back to a word of its own.
    EXPECT_TRUE(OwnerLine::line(u"K", u"Ola", u"").endsWith(" 'Ola' 'komputer'"));
}

} // namespace
} // namespace plivok
