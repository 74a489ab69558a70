/*
 * Sets the popover card's state against a StandInConsole, a console model with a server of its
 * own, and checks what the card would display. A test starts the console, gives its model to the
 * card, opens the session from either side and then reads the card. Logins and fetches finish
 * later, so settle or pumpUntil has to come before a check of their results. The card only
 * reflects the session, which belongs to the model and survives the card.
 */
#include "app/console/window/popover/ReruvuOkienkoStan.h"

#include "base/Language.h"
#include "tools/serwer/StandInConsole.h"

#include <gtest/gtest.h>

#include <memory>

namespace plivok {
namespace {

using Pary = ReruvuOkienkoStan::Pary;

TEST(ReruvuOkienkoStan, PutsTheServersAlarmsIntoWords)
{
    // Known keys become sentences, and a key without one is shown as it came. The match minds
    // case: "dysk" has a sentence, "Dysk" does not.
    const std::pair<const char*, const char*> cases[] = {
        {"serwer", "Serwer Plivoka nie odpowiada."},          {"bledy", "Ponad 1% odpowiedzi to błędy."},
        {"dysk", "Na dysku zostaje mało miejsca."},           {"kopia", "Kopia bazy ma ponad półtorej doby."},
        {"dowody", "Kończy się miejsce na dowody zgłoszeń."}, {"Dysk", "Dysk"},
        {"certyfikat_wkrotce", "certyfikat_wkrotce"},
    };
    for (const auto& [key, text] : cases)
        EXPECT_EQ(ReruvuOkienkoStan::alarmText(QString::fromUtf8(key)), QString::fromUtf8(text)) << key;
}

TEST(ReruvuOkienkoStan, ClosedItOffersToOpenTheConsole)
{
    StandInConsole console{{}};
    console.start();
    ReruvuOkienkoStan card;
    card.setReruvu(&console.model());
    EXPECT_EQ(card.tytul(), "127.0.0.1");
    EXPECT_FALSE(card.otwarty());
    EXPECT_FALSE(card.dane());
    EXPECT_TRUE(card.liczby().empty());
    EXPECT_TRUE(card.wiersze().empty());

    int windows = 0;
    QObject::connect(&card, &ReruvuOkienkoStan::otworzOkno, [&] { ++windows; });
    // The window signal and the change to otwiera come within the call; the login itself needs the
    // pumping below.
    card.otworz();
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(console.model().stan().kind, ReruvuStan::Kind::otwiera);
    ASSERT_TRUE(StandInConsole::pumpUntil([&] { return card.otwarty(); }));
    console.settle();
    // Open, the button only brings the window up: no second login.
    const auto logins = [&] {
        int count = 0;
        // Sessions are counted in the server's own state, so a second login would show even if the
        // model hid it.
        console.server().stan().with([&](SerwerStan::Doc& state) { count = int(state["sesje"].size()); });
        return count;
    };
    const int before = logins();
    card.otworz();
    console.settle();
    EXPECT_EQ(windows, 2);
    EXPECT_EQ(logins(), before);
    card.zamknij();
    EXPECT_EQ(console.model().stan(), ReruvuStan::zamkniety(QStringLiteral("Zamknięty ręcznie.")));

    // With no server there is no host to name, and the title falls back to the console's name.
    StandInConsole serverless{{.serwer = false}};
    serverless.start();
    card.setReruvu(&serverless.model());
    EXPECT_EQ(card.tytul(), "Reruvu");
}

TEST(ReruvuOkienkoStan, OpeningGoesOnWhenTheCardIsPutAway)
{
    StandInConsole console{{}};
    console.start();
    // Held by pointer so that the card can go while the console and its login stay.
    auto card = std::make_unique<ReruvuOkienkoStan>();
    card->setReruvu(&console.model());
    console.holdSignatures(true); // the login waits for its signature
    card->otworz();
    EXPECT_EQ(console.model().stan().kind, ReruvuStan::Kind::otwiera);
    card.reset(); // the popover closes mid-login
    console.holdSignatures(false);
    ASSERT_TRUE(StandInConsole::pumpUntil([&] { return console.model().stan().kind == ReruvuStan::Kind::otwarty; }))
        << "the session is the model's";
    EXPECT_TRUE(console.settle());
}

TEST(ReruvuOkienkoStan, ShowsTheRelaysPulseInAFewFigures)
{
    StandInConsole console{{}};
    console.start();
    console.open();
    ReruvuOkienkoStan card;
    card.setReruvu(&console.model());
    // Comes before settle, so that what it sets off is finished when the figures are read.
    card.pokazano();
    console.settle();
    ASSERT_TRUE(card.dane());
    // From the sample answers: 3 uploading and 6 being received, 212 waiting, 1286 received today,
    // 41.37 requests a second; p95 87.4 ms; 74.9 of 250 GB used; 287.3 GB free; 4 reports, 2 names.
    EXPECT_EQ(card.liczby(), (Pary{{"9", "w drodze"}, {"212", "czeka"}, {u"1\u00a0286"_qs, "odebrane dziś"}}));
    // Figures are rounded, not cut: 41.37 gives 41 and 87.4 gives 87, but 74.9 gives 75. The 9
    // under way is 3 and 6 added up.
    EXPECT_EQ(card.zapytania(), "41 /s");
    EXPECT_EQ(card.wiersze(), (Pary{{"Odpowiedź p95", "87 ms"},
                                    {"Limit S3", "75 GB z 250 GB"},
                                    {"Wolne na dysku", "287 GB"},
                                    {"Zgłoszenia", "4 czekają"},
                                    {"Podobne @nazwy", "2"}}));
    // The second alarm has no sentence and passes through as its key.
    EXPECT_EQ(card.alarmy(), (std::vector<QString>{"Kopia bazy ma ponad półtorej doby.", "certyfikat_wkrotce"}));
    EXPECT_FALSE(card.seria().isEmpty());
    {
        // The same card answers in English without a new fetch, so its words are chosen when they
        // are read, not when the figures arrive.
        const Language::Binding english{Language::en};
        EXPECT_EQ(card.wiersze()[3], (std::pair<QString, QString>{"Reports", "4 waiting"}));
    }
}

TEST(ReruvuOkienkoStan, WithoutTheRelayItShowsWhatItHasAndDashesForTheRest)
{
    StandInConsole console{{.relayDown = true}};
    console.start();
    console.open();
    ReruvuOkienkoStan card;
    card.setReruvu(&console.model());
    card.pokazano();
    console.settle();
    // A relay that is down still leaves an answer to show. Response time and free space keep their
    // rows with a dash, while the store limit, reports and names lose theirs.
    ASSERT_TRUE(card.dane());
    // No time in the pulse nor in the figures, no store, no free space known, and no badges.
    EXPECT_EQ(card.wiersze(), (Pary{{"Odpowiedź p95", "-"}, {"Wolne na dysku", "-"}}));
    EXPECT_EQ(card.alarmy(), (std::vector<QString>{"Serwer Plivoka nie odpowiada."}));
}

TEST(ReruvuOkienkoStan, WaitsForTheFiguresOfAnOpenConsole)
{
    StandInConsole console{{}};
    console.start();
    console.holdSignatures(true);
    // Spawned and not waited for: with signatures held back the login cannot finish, and the card
    // meets the model halfway through.
    console.spawn(console.model().open());
    ReruvuOkienkoStan card;
    card.setReruvu(&console.model());
    EXPECT_EQ(console.model().stan().kind, ReruvuStan::Kind::otwiera);
    EXPECT_FALSE(card.otwarty());
    console.holdSignatures(false);
    // Stops at the first moment the session is open. A settle here would also let the figures in,
    // and the gap checked next would be missed.
    ASSERT_TRUE(StandInConsole::pumpUntil([&] { return card.otwarty(); }));
    EXPECT_FALSE(card.dane()); // open before the first figures arrive
    console.settle();
    EXPECT_TRUE(card.dane());
}

} // namespace
} // namespace plivok
