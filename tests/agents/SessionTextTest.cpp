/*
 * Checks the text helpers of the sessions with tables of input and expected output: titles cut
 * from a prompt, line splitting, removal of terminal codes, the UUID test and the sentences for
 * errors. The functions are called without any setup, so the rows are independent of one another.
 */
#include "agents/SessionText.h"
#include "agents/SessionError.h"
#include "tests/base/TextPrinting.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

TEST(SessionText, TitlesComeFromTheFirstLineThatSaysSomething)
{
    const QString sixty(60, u'a');
    // 57 characters, so it is cut after 47. The 47th is the blank, which is trimmed before the
    // ellipsis, leaving 46 letters.
    const QString blankAt47 = QString(46, u'b') + u' ' + QString(10, u'c');
    const QString exactly48(48, u'd');
    // Letters with a combining accent: characters are what the owner sees, not code units.
    const QString accented = u"e\u0301"_qs.repeated(49);

    // Up to 48 characters stay whole; longer titles keep 47 and an ellipsis. The first line that
    // is not blank decides: if it holds nothing but dashes, the fallback title is used even when
    // real text follows.
    const std::pair<QString, QString> cases[] = {
        {u"\n\n  - - dwa słowa  \ndalej"_qs, u"dwa słowa"_qs},
        {u"\r\n\u2028\t -- tytuł\u0085dalej"_qs, u"tytuł"_qs},
        {u"\n\t-- --\ntytuł"_qs, u"Z iPhone'a"_qs},
        {u"\u200Bzero\u0007 szerokości"_qs, u"zero szerokości"_qs},
        {u" \n - -\n--"_qs, u"Z iPhone'a"_qs},
        {sixty, QString(47, u'a') + u'…'},
        {blankAt47, QString(46, u'b') + u'…'},
        {exactly48, exactly48},
        {accented, u"e\u0301"_qs.repeated(47) + u'…'},
    };
    for (const auto& [prompt, title] : cases)
        EXPECT_EQ(SessionText::sessionName(prompt), title) << prompt;
}

TEST(SessionText, LinesBreakAtEveryUnicodeNewlineAndCrLfIsOne)
{
    EXPECT_EQ(SessionText::lines(u"a\r\nb\rc\u000Bd\u000Ce\u0085f\u2028g\u2029h\n\n"_qs),
              (QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"e"_qs, u"f"_qs, u"g"_qs, u"h"_qs}));
    // Empty lines are dropped, so positions in the result are not line numbers of the input.
    EXPECT_EQ(SessionText::lines(u"x\r\n\r\ny"_qs), (QStringList{u"x"_qs, u"y"_qs}));
}

TEST(SessionText, TerminalCodesLeaveOnlyTheText)
{
    // Colour codes vanish, while erasing and cursor codes become a line break so that the text
    // around them does not run together. Title and link codes end at BEL or at ESC and a
    // backslash. The literal is split before "7" because the hex escape would otherwise take in
    // that digit.
    const std::pair<QString, QString> cases[] = {
        {u"\x1B[1;32mOK\x1B[0m"_qs, u"OK"_qs},
        {u"a\x1B[2Kb"_qs, u"a\nb"_qs},
        {u"\x1B]0;tytuł\x07gotowe"_qs, u"gotowe"_qs},
        {u"\x1B]8;;https://x\x1B\\link\x1B]8;;\x1B\\"_qs, u"link"_qs},
        {u"\x1B[?25lx\x1B[?25h"_qs, u"\nx\n"_qs},
        {u"\x1BMzapis\x1B"
         u"7"_qs,
         u"zapis\x1B"
         u"7"_qs},
        {u"koniec\x1B"_qs, u"koniec\x1B"_qs},
    };
    for (const auto& [output, cleaned] : cases)
        EXPECT_EQ(SessionText::stripTerminalCodes(output), cleaned) << output;
}

TEST(SessionText, OnlyTheCanonicalFormIsAUUID)
{
    const std::pair<const char16_t*, bool> cases[] = {
        {u"0f6e2b8c-2e86-4a8b-9a53-2b7b9e7a4d11", true},
        {u"0F6E2B8C-2E86-4A8B-9A53-2B7B9E7A4D11", true},
        {u"1a2b3c4d", false},
        {u"", false},
        {u"0F6E2B8C2E864A8B9A532B7B9E7A4D11", false},
        {u"{0F6E2B8C-2E86-4A8B-9A53-2B7B9E7A4D11}", false},
        {u"0F6E2B8C-2E86-4A8B-9A53-2B7B9E7A4D1G", false},
    };
    for (const auto& [text, uuid] : cases)
        EXPECT_EQ(SessionText::isUUID(QString::fromUtf16(text)), uuid) << QString::fromUtf16(text);
}

TEST(SessionError, ARefusalQuotesTheToolAsItIs)
{
    // The tool's words must not pass through placeholder substitution, or "%1" would be replaced.
    const std::pair<SessionError, QString> cases[] = {
        {SessionError(SessionError::Case::refused, CodeAgent::codex, u"%1 brak \"limitu\""_qs),
         u"Codex: %1 brak \"limitu\""_qs},
        {SessionError(SessionError::Case::refused, CodeAgent::claude), u"Claude: "_qs},
        {SessionError(SessionError::Case::notInstalled, CodeAgent::codex), u"Nie widzę Codexa na tym komputerze"_qs},
        {SessionError(SessionError::Case::untrusted, CodeAgent::claude), u"Otwórz ten folder raz w Claude Code"_qs},
    };
    for (const auto& [error, message] : cases)
        EXPECT_EQ(error.message(), message);
    // Any exception that is not a SessionError gives the general sentence and keeps its own text
    // out of sight.
    EXPECT_EQ(SessionError::messageOf(std::make_exception_ptr(std::runtime_error("x"))), u"Sesja nie ruszyła");
}

} // namespace
} // namespace plivok
