/*
 * Checks the rules behind the session list as plain functions, with no window: the age of a
 * session, its second line, the hint for an empty list, the blinking cursor and the row's menu.
 * Moments are passed in and measured from a fixed now, so results do not depend on when the tests
 * run. Texts follow the language bound at the time, so each test that reads them holds a
 * Language::Binding while it does.
 */
#include "app/menu/SessionRules.h"
#include "base/Language.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace std::chrono_literals;

const WallTime now{std::chrono::seconds{1'800'000'000}};

// A negative span gives a moment after now, as the case of the clock set back needs.
ReferenceTime ago(std::chrono::seconds by)
{
    return ReferenceTime::from(now - by);
}

PlivSession started(QString folder, std::optional<CodeAgent> agent = std::nullopt)
{
    PlivSession session;
    session.id = QStringLiteral("s1");
    session.folder = std::move(folder);
    session.agent = agent;
    // Five minutes old in every test, which is why the second lines below all end in "5 min temu".
    session.date = ago(5min);
    return session;
}

TEST(SessionRules, AgesInTheLargestWholeUnit)
{
    struct Case {
        std::chrono::seconds before;
        const char* polish;
        const char* english;
    };
    // The remainder is dropped: 5 min 59 s is 5 minutes, and 15 days are 2 weeks. 26 hours already
    // count as a day and read as yesterday.
    const Case cases[] = {
        {0s, "teraz", "now"},
        {42s, "42 sek. temu", "42 sec. ago"},
        {5min + 59s, "5 min temu", "5 min. ago"},
        {3h, "3 godz. temu", "3 hr. ago"},
        {26h, "wczoraj", "yesterday"},
        {15 * 24h, "2 tyg. temu", "2 wk. ago"},
        {-10min, "za 10 min", "in 10 min."}, // a clock set back since
    };
    for (const auto& [before, polish, english] : cases) {
        {
            // The inner braces end the Polish binding before the English one is made.
            const Language::Binding bound{Language::pl};
            EXPECT_EQ(SessionRules::age(ago(before), now), QString::fromUtf8(polish)) << before.count();
        }
        const Language::Binding bound{Language::en};
        EXPECT_EQ(SessionRules::age(ago(before), now), QString::fromUtf8(english)) << before.count();
    }
}

TEST(SessionRules, TheSecondLineNamesCodexAndTheFolder)
{
    const Language::Binding bound{Language::pl};
    // A slash at the end does not matter; the folder's own name is still "sklep".
    EXPECT_EQ(SessionRules::detail(started(QStringLiteral("/home/ola/src/sklep/")), now), "sklep · 5 min temu");
    EXPECT_EQ(SessionRules::detail(started(QStringLiteral("/home/ola/src/sklep"), CodeAgent::codex), now),
              "Codex · sklep · 5 min temu");
    // The folder's name looks like placeholders and markup and has to come through unchanged.
    // Claude, unlike Codex, is not named in the line.
    EXPECT_EQ(SessionRules::detail(started(QStringLiteral("/srv/%@ %1 <b>"), CodeAgent::claude), now),
              "%@ %1 <b> · 5 min temu");
}

TEST(SessionRules, TheHintNamesTheInstalledTools)
{
    struct Case {
        std::vector<CodeAgent> installed;
        Language language;
        const char* names;
    };
    // With nothing installed the hint still names Claude.
    const Case cases[] = {
        {{}, Language::pl, "Claude"},
        {{CodeAgent::codex}, Language::pl, "Codex"},
        {{CodeAgent::claude, CodeAgent::codex}, Language::pl, "Claude lub Codex"},
        {{CodeAgent::claude, CodeAgent::codex}, Language::en, "Claude or Codex"},
    };
    for (const auto& [installed, language, names] : cases) {
        const Language::Binding bound{language};
        EXPECT_EQ(SessionRules::agentNames(installed), QString::fromUtf8(names));
    }
    const Language::Binding bound{Language::pl};
    // The one-letter word may not end a line.
    EXPECT_EQ(SessionRules::emptyHint(std::vector{CodeAgent::claude}),
              u"Dopisz prompt do zdjęcia na iPhonie, a\u00a0Claude zacznie tu pracę.");
}

TEST(SessionRules, EveryCursorBlinksInOnePhase)
{
    // Phases are counted from the start of 2001, in steps of 0.53 s.
    const auto at = [](double seconds) {
        // Turns seconds since the start of 2001 into wall time by adding the offset to the Unix
        // epoch.
        return WallTime{std::chrono::duration_cast<WallTime::duration>(
            std::chrono::duration<double>(seconds + ReferenceTime::unixOffset))};
    };
    struct Case {
        double seconds;
        bool reduce;
        SessionRules::Cursor cursor;
    };
    // 530.0 s is exactly 1000 steps, and even steps are lit. At 530.2 s, 200 ms have gone and 330
    // remain; 530.6 s is 70 ms into step 1001, dark for another 460; 531.1 s is 40 ms into step
    // 1002. With reduced motion the cursor stays lit and no change is due.
    const Case cases[] = {
        {530.0, false, {true, 530ms}}, {530.2, false, {true, 330ms}},       {530.6, false, {false, 460ms}},
        {531.1, false, {true, 490ms}}, {530.6, true, {true, std::nullopt}},
    };
    for (const auto& [seconds, reduce, cursor] : cases) {
        const auto shown = SessionRules::cursor(at(seconds), reduce);
        EXPECT_EQ(shown.lit, cursor.lit) << seconds;
        // Has to hold before the values are read, since an empty optional must not be
        // dereferenced.
        ASSERT_EQ(shown.changesIn.has_value(), cursor.changesIn.has_value()) << seconds;
        // Two milliseconds of leeway for converting fractional seconds.
        if (cursor.changesIn)
            EXPECT_NEAR(double(shown.changesIn->count()), double(cursor.changesIn->count()), 2) << seconds;
    }
}

TEST(SessionRules, TheRowMenuOffersWhatTheSessionHas)
{
    const Language::Binding bound{Language::pl};
    using A = SessionRules::Entry::Action;
    auto withLink = started(QStringLiteral("/p"), CodeAgent::codex);
    // The entry shows only the host, without path or query.
    withLink.link = QStringLiteral("https://code.example.org/s/1?x=2");
    auto badLink = started(QStringLiteral("/p"));
    // No host can be read from this text, so the entry shows it as it stands.
    badLink.link = QStringLiteral("nie adres");
    struct Case {
        const char* what;
        PlivSession session;
        SessionRowState state;
        std::vector<SessionRules::Entry> entries;
    };
    // The state matters as well as the data: a failed session has no entry to open it, while a
    // working one keeps it. The entry for the link appears only when the session has one.
    const Case cases[] = {
        {"plain",
         started(QStringLiteral("/p")),
         SessionRowState::ready,
         {{A::open, "Otwórz w Claude"},
          {A::revealFolder, "Pokaż folder w plikach"},
          {A::separator, {}},
          {A::remove, "Usuń z listy"}}},
        {"codex with a web page",
         withLink,
         SessionRowState::working,
         {{A::open, "Otwórz w Codex"},
          {A::openLink, "Otwórz na code.example.org"},
          {A::revealFolder, "Pokaż folder w plikach"},
          {A::separator, {}},
          {A::remove, "Usuń z listy"}}},
        {"failed, with a link that is no address",
         badLink,
         SessionRowState::failed,
         {{A::openLink, "Otwórz na nie adres"},
          {A::revealFolder, "Pokaż folder w plikach"},
          {A::separator, {}},
          {A::remove, "Usuń z listy"}}},
    };
    for (const auto& [what, session, state, entries] : cases)
        EXPECT_EQ(SessionRules::menu(session, state), entries) << what;
}

} // namespace
} // namespace plivok
