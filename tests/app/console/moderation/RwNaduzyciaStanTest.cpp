/*
 * Checks the abuse screen's adapter, the threshold editor's adapter and the plain functions behind
 * them for parsing, headlines and threshold rows. A named sample sets the server's record, the
 * console's model loads it, and the adapters turn it into display texts and flags. Actions run the
 * other way: they put a card with a command's data in the model, and one test sends such a card on
 * to the server. The model holds one card at a time, so a new action replaces the card before it,
 * and loops clear it between rows. Display texts depend on the bound language, so tests that
 * compare them bind one first.
 */
#include "app/console/moderation/abuse/RwNaduzyciaStan.h"
#include "app/console/moderation/abuse/RwProgStan.h"

#include "base/Language.h"
#include "tools/serwer/SerwerStan.h"
#include "tools/serwer/StandInConsole.h"

#include <gtest/gtest.h>

#include <limits>

namespace plivok {
namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// An index past the end gives an empty map, so a missing row shows up as a failed comparison
// instead of a crash. The tests still assert the size first where it matters.
QVariantMap at(const QVariantList& list, int i)
{
    return list.value(i).toMap();
}

// The sample's sender key, blocked by hand.
const char* const sender = "q7XvN2bLk9RfT4wYp1MzC8dHs6GjE3uA0oKiV5nWyQe";

/// The console open on the abuse screen, its server answering with the named sample.
struct Abuse {
    // The sample is chosen before the console starts, so the record loaded on opening the screen
    // already comes from it. The adapter is attached last, once that loading has settled.
    explicit Abuse(const char* sample = "", StandInConsole::Options options = {}) : console(std::move(options))
    {
        console.server().useSample("naduzycia", sample);
        console.start();
        console.open();
        console.model().select(ReruvuEkran::naduzycia);
        console.settle();
        stan.setReruvu(&console.model());
    }
    // Returns a reference into the model, so its content changes with the next action. Copy the
    // card if an older one is needed later.
    [[nodiscard]] const std::optional<ReruvuKarta>& karta() { return console.model().karta(); }

    // Outlives the adapter below, which points at this console's model, because members are
    // destroyed in reverse order.
    StandInConsole console;
    RwNaduzyciaStan stan;
};

// The fields that hold the same on a freshly prepared card whatever the command: no reason yet, no
// result yet, but already an id. Whether two keys are needed differs between commands, so callers
// check dwaKlucze themselves.
void expectPlainCard(const ReruvuKarta& card)
{
    EXPECT_EQ(card.powodPodpowiedz, u8(""));
    EXPECT_EQ(card.powod, u8(""));
    EXPECT_FALSE(card.zgloszenie);
    EXPECT_FALSE(card.naKwit);
    EXPECT_TRUE(card.zdania.empty());
    EXPECT_FALSE(card.wynik);
    EXPECT_FALSE(card.id.isNull());
}

TEST(RwNaduzyciaStan, ReadsTypedWholeNumbersAndNothingElse)
{
    // Parsing is strict: one optional sign, then ASCII digits, with nothing trimmed and no
    // grouping or decimals. Leading zeros are allowed and do not mean octal, so "007" is 7. The
    // largest 64-bit value passes and the next number up gives no value instead of wrapping to a
    // negative one.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"24", 24},
        {"+24", 24},
        {"-3", -3},
        {"007", 7},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {" 24", std::nullopt},
        {"24 ", std::nullopt},
        {"24h", std::nullopt},
        {"1 000", std::nullopt},
        {"1\u00a0000", std::nullopt},
        {"5,0", std::nullopt},
        {"+-5", std::nullopt},
        {"\u0663", std::nullopt}, // an Arabic-Indic three
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(rwTypedWhole(u8(text)), number) << text;
}

TEST(RwNaduzyciaStan, SaysWhoIsBlockedInEverySampleState)
{
    // Named so that it lasts to the end of the test; a temporary would unbind at once and the
    // Polish texts below would no longer be assured.
    const Language::Binding bound{Language::pl};
    // The first row's 9 contains the 6 set by limits, leaving 3 blocked by hand. When only one
    // source has blocks, the sentence names that source and gives a single number. With the relay
    // down the same sample shows no counts at all, and new parcels read as held.
    const struct {
        const char* sample;
        bool relayDown;
        const char* zdanie;
        const char* pod;
    } cases[] = {
        {"", false, "9 adresów i kluczy zablokowanych, 6 przez limity.", ""},
        {"limity", false, "6 adresów i kluczy zablokowanych przez limity.", ""},
        {"recznie", false, "2 adresy i klucze zablokowane ręcznie.", "Nowe paczki z kodów są wstrzymane."},
        {"nikt", false, "Nikt nie jest zablokowany.", ""},
        {"", true, "Serwer Plivoka nie odpowiada.", "Nowe paczki z kodów są wstrzymane."},
    };
    for (const auto& row : cases) {
        Abuse abuse{row.sample, {.relayDown = row.relayDown}};
        ASSERT_TRUE(abuse.stan.gotowy()) << row.sample;
        EXPECT_EQ(abuse.stan.zdanie(), u8(row.zdanie)) << row.sample;
        EXPECT_EQ(abuse.stan.pod(), u8(row.pod)) << row.sample;
        // The line under the headline appears exactly when codes are held, so the flag and the
        // text must agree in each row.
        EXPECT_EQ(abuse.stan.wstrzymane(), !abuse.stan.pod().isEmpty()) << row.sample;
    }
}

TEST(RwNaduzyciaStan, CountsInEveryFormAndNeverWraps)
{
    const Language::Binding bound{Language::pl};
    // Builds the smallest record the headline can count: a relay that answers, one guard with
    // blocks and a second one left as constructed. The total is the guards' blocks plus the manual
    // ones.
    const auto record = [](std::int64_t guard, std::int64_t manual) {
        RwNaduzycia r;
        r.relay = true;
        r.straznicy.resize(2);
        r.straznicy[0].zablokowane = guard;
        r.reczne = manual;
        return r;
    };
    // Polish needs three forms. 1 takes the singular, 22 takes the form for numbers ending in 2,
    // and the total 3 + 2 = 5 takes the plural used for larger counts.
    EXPECT_EQ(rwAbuseHeadline(record(1, 0)), u8("1 adres lub klucz zablokowany przez limity."));
    EXPECT_EQ(rwAbuseHeadline(record(0, 22)), u8("22 adresy i klucze zablokowane ręcznie."));
    EXPECT_EQ(rwAbuseHeadline(record(3, 2)), u8("5 adresów i kluczy zablokowanych, 3 przez limity."));
    // Counts near the 64-bit limit add up to the largest count, not to a negative one.
    const auto huge = rwAbuseHeadline(record(std::numeric_limits<std::int64_t>::max(), 5));
    // Adding 5 to the largest 64-bit count would overflow a signed number. The total has to stop
    // at the maximum, so no minus sign may lead the sentence.
    EXPECT_FALSE(huge.startsWith(u'-')) << huge.toStdString();
    EXPECT_TRUE(huge.endsWith(u8(" przez limity."))) << huge.toStdString();

    // Takes over from the Polish binding for the rest of the test. The same record (3, 2) now
    // gives the English sentence, so the language is looked up at each call and not fixed in the
    // record.
    const Language::Binding english{Language::en};
    EXPECT_EQ(rwAbuseHeadline(record(3, 2)), u8("5 addresses and keys blocked, 3 by the limits."));
    EXPECT_EQ(rwAbuseHeadline(record(0, 1)), u8("1 address or key blocked by hand."));
}

TEST(RwNaduzyciaStan, ShowsTheGuardsAsTheServerSentThem)
{
    const Language::Binding bound{Language::pl};
    Abuse abuse;
    const auto guards = abuse.stan.straznicy();
    // Asserted first because rows are picked by position below, up to index 17.
    ASSERT_EQ(guards.size(), 18);
    // The first guard: 10 per 10 minutes, blocks for 15 minutes and more each time.
    EXPECT_EQ(at(guards, 0).value("tytul").toString(), u8("Złe kody"));
    EXPECT_EQ(at(guards, 0).value("limit").toString(), u8("10 na 10 min"));
    EXPECT_EQ(at(guards, 0).value("blokada").toString(), u8("15 min, rośnie"));
    EXPECT_EQ(at(guards, 0).value("odbite").toString(), u8("37"));
    // The flags sit beside the texts and tell whether a figure is worth showing: this guard has
    // turned 37 away but has no one blocked now.
    EXPECT_TRUE(at(guards, 0).value("odbiteJest").toBool());
    EXPECT_FALSE(at(guards, 0).value("zablokowaneJest").toBool());
    EXPECT_EQ(at(guards, 5).value("odbite").toString(), u8("211"));
    EXPECT_EQ(at(guards, 5).value("zablokowane").toString(), u8("2"));
    EXPECT_TRUE(at(guards, 5).value("zablokowaneJest").toBool());
    // A block of fixed length shows only its duration; the added "rośnie" above marks one that
    // grows with repeats.
    EXPECT_EQ(at(guards, 3).value("blokada").toString(), u8("24 h"));
    EXPECT_FALSE(at(guards, 3).value("odbiteJest").toBool());
    // One the console does not know shows its own key.
    EXPECT_EQ(at(guards, 17).value("tytul").toString(), u8("proby_sesji"));
}

TEST(RwNaduzyciaStan, DrawsTheGaugesAndThresholdsFromTheRecord)
{
    const Language::Binding bound{Language::pl};
    Abuse abuse{"limity"};
    // The two near rows pin down where the alarm begins: 8000 of 10000 is exactly 80 percent and
    // sets it, 7999 does not. A gauge of 0 out of 0 must stay quiet even though 0 is also 80
    // percent of 0. Thousands are grouped with no-break spaces, so a figure cannot break across
    // two lines.
    const auto gauges = abuse.stan.pojemnosc();
    ASSERT_EQ(gauges.size(), 4);
    const struct {
        const char* tytul;
        const char* tekst;
        bool alarm;
    } shown[] = {
        {"Kody w obiegu", "8\u00a0000 z 10\u00a0000", true},
        {"Nowe konta dziś", "7\u00a0999 z 10\u00a0000", false},
        {"Uchwyty pushy", "0 z 4\u00a0096", false}, // the used figure is null
        {"Wyzwania w pamięci", "0 z 0", false},     // no figures at all
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(at(gauges, i).value("tytul").toString(), u8(shown[i].tytul));
        EXPECT_EQ(at(gauges, i).value("tekst").toString(), u8(shown[i].tekst));
        EXPECT_EQ(at(gauges, i).value("alarm").toBool(), shown[i].alarm) << shown[i].tytul;
    }

    const auto rows = abuse.stan.progi();
    // The count has a property of its own, which must agree with the list.
    ASSERT_EQ(rows.size(), abuse.stan.progiIle());
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(at(rows, 4).value("klucz").toString(), u8("code_fail_limit"));
    EXPECT_EQ(at(rows, 4).value("tytul").toString(), u8("Złe próby kodu"));
    EXPECT_EQ(at(rows, 4).value("wartosc").toString(), u8("5"));
    // The changed flag belongs to a single row: this threshold has it, the first one does not.
    EXPECT_TRUE(at(rows, 4).value("zmieniony").toBool());
    EXPECT_FALSE(at(rows, 0).value("zmieniony").toBool());
    // Each row has its value twice: wartosc is the text to show, teraz the whole number an editor
    // starts from.
    EXPECT_EQ(at(rows, 0).value("teraz").toLongLong(), 300);
    EXPECT_TRUE(at(rows, 7).value("edytor").toBool()); // the sample's operator is the owner

    // Missing values read 0; a value past 64 bits is shown but gets no editor to start from.
    RwNaduzycia odd;
    // The rows follow the screen's own list of thresholds, not the record's. Row 0 is missing from
    // this record and reads 0. Row 1 holds 1e19, above the 64-bit limit of about 9.22e18, so its
    // teraz is empty. Row 2 cuts 7.9 to 7.
    odd.progi = {{u8("account_ip_limit"), 1e19}, {u8("parcel_ip_limit"), 7.9}};
    const auto oddRows = rwThresholdRows(odd);
    EXPECT_EQ(oddRows[0].wartosc, u8("0"));
    EXPECT_EQ(oddRows[0].teraz, 0);
    EXPECT_FALSE(oddRows[1].teraz);
    EXPECT_EQ(oddRows[2].teraz, 7); // cut toward zero
}

TEST(RwNaduzyciaStan, UnblocksAManualBlockByItsShortLabel)
{
    const Language::Binding bound{Language::pl};
    Abuse abuse;
    ASSERT_TRUE(abuse.stan.blokadyJest());
    const auto blocks = abuse.stan.blokady();
    ASSERT_EQ(blocks.size(), 3);
    // A sender key is shortened to its first 8 characters with its kind in front, while an address
    // is shown whole and alone.
    EXPECT_EQ(at(blocks, 0).value("linia").toString(), u8("nadawca q7XvN2bL"));
    EXPECT_EQ(at(blocks, 0).value("powod").toString(), u8("Spam z kasynem, Z-24833."));
    EXPECT_EQ(at(blocks, 1).value("linia").toString(), u8("203.0.113.45"));

    // The full key goes in, because the command must name the exact block. Only the title uses the
    // short label, so the card's data and its heading differ on purpose.
    abuse.stan.odblokuj(u8("nadawca"), u8(sender));
    ASSERT_TRUE(abuse.karta());
    EXPECT_EQ(abuse.karta()->rodzaj, u8("odblokuj"));
    EXPECT_EQ(abuse.karta()->dane, (Json::Value{{"rodzaj", "nadawca"}, {"wartosc", sender}}));
    EXPECT_EQ(abuse.karta()->tytul, u8("Odblokuj q7XvN2bL"));
    EXPECT_EQ(abuse.karta()->opis, u8("Blokada kończy się od razu."));
    EXPECT_FALSE(abuse.karta()->dwaKlucze);
    expectPlainCard(*abuse.karta());

    // Called with the earlier card still in place, which this one replaces. A network is not
    // shortened in the title, unlike a sender key.
    abuse.stan.odblokuj(u8("siec"), u8("2001:db8:4f2a::/48"));
    EXPECT_EQ(abuse.karta()->dane, (Json::Value{{"rodzaj", "siec"}, {"wartosc", "2001:db8:4f2a::/48"}}));
    EXPECT_EQ(abuse.karta()->tytul, u8("Odblokuj 2001:db8:4f2a::/48"));
}

// One value blocked as two kinds: each row lifts its own block.
TEST(RwNaduzyciaStan, UnblocksTheBlockOfTheRowsKindAndValue)
{
    Abuse abuse;
    // Changes the record on the server only. The console loaded its copy in the constructor and
    // does not show the new blocks yet.
    abuse.console.server().seed("naduzycia", [](SerwerStan::Doc& record) {
        record["blokady"] = SerwerStan::Doc::array({{{"rodzaj", "ip"},
                                                     {"wartosc", "203.0.113.45"},
                                                     {"do", 1799143200},
                                                     {"od", 1798536000},
                                                     {"powod", "Pierwsza."}},
                                                    {{"rodzaj", "siec"},
                                                     {"wartosc", "203.0.113.45"},
                                                     {"do", 1799143200},
                                                     {"od", 1798536000},
                                                     {"powod", "Druga."}}});
    });
    // Selecting the screen again makes the console fetch the record, and settle waits for the
    // answer before the rows are read.
    abuse.console.model().select(ReruvuEkran::naduzycia);
    abuse.console.settle();
    const auto blocks = abuse.stan.blokady();
    ASSERT_EQ(blocks.size(), 2);
    // Both rows have the same value, so the kind is all that tells them apart. A lookup by value
    // alone would give the first kind twice, and the second round would fail.
    for (const auto& row : blocks) {
        const auto block = row.toMap();
        abuse.stan.odblokuj(block.value("rodzaj").toString(), block.value("wartosc").toString());
        ASSERT_TRUE(abuse.karta());
        EXPECT_EQ(abuse.karta()->dane, (Json::Value{{"rodzaj", block.value("rodzaj").toString().toStdString()},
                                                    {"wartosc", "203.0.113.45"}}));
    }
}

TEST(RwNaduzyciaStan, TellsAnAbsentBlockListFromAnEmptyOne)
{
    // No blocks is an answer, while a relay that is down gives no list. The screen needs both
    // facts: an empty list alone could not tell "nobody is blocked" from "unknown".
    Abuse empty{"nikt"};
    EXPECT_TRUE(empty.stan.blokadyJest());
    EXPECT_TRUE(empty.stan.blokady().isEmpty());
    Abuse absent{"", {.relayDown = true}};
    EXPECT_FALSE(absent.stan.blokadyJest());
}

TEST(RwNaduzyciaStan, BlocksAnAddressOnlyForOneTo720HoursAndNeverABlankOne)
{
    const Language::Binding bound{Language::pl};
    Abuse abuse;
    EXPECT_EQ(abuse.stan.property("godziny").toString(), u8("24"));
    // Both ends of the range are tried from each side: 0 and 721 are refused, 1 and 720 taken. The
    // hours follow the strict parsing tested above, so " 24" fails and "+24" passes, while blanks
    // around an address are cut.
    const struct {
        const char* adres;
        const char* godziny;
        bool taken;
    } cases[] = {
        {"203.0.113.7", "0", false},   {"203.0.113.7", "721", false}, {"203.0.113.7", " 24", false},
        {"203.0.113.7", "24h", false}, {"203.0.113.7", "", false},    {"", "24", false},
        {" \t  ", "24", false}, // blanks alone would go out as an empty block
        {"203.0.113.7", "1", true},    {"203.0.113.7", "720", true},  {"203.0.113.7", "+24", true},
    };
    for (const auto& row : cases) {
        // Without clearing the card, one left by an accepted row would make a later refused row
        // look accepted.
        abuse.console.model().setKarta(std::nullopt);
        abuse.stan.zablokuj();
        abuse.stan.setProperty("adres", u8(row.adres));
        abuse.stan.setProperty("godziny", u8(row.godziny));
        abuse.stan.dalej();
        EXPECT_EQ(abuse.karta().has_value(), row.taken) << row.adres << " " << row.godziny;
        // Refused input leaves the form open for correction; accepted input closes it and leaves a
        // card.
        EXPECT_EQ(abuse.stan.property("blokuje").toBool(), !row.taken) << row.adres << " " << row.godziny;
    }

    abuse.stan.zablokuj();
    // The outer blanks are typed on purpose. They are cut from the command's data but stay in the
    // card's title, as the two checks below show.
    abuse.stan.setProperty("adres", u8("  2001:db8:1::/48\t"));
    abuse.stan.setProperty("godziny", u8("24"));
    abuse.stan.dalej();
    ASSERT_TRUE(abuse.karta());
    EXPECT_EQ(abuse.karta()->rodzaj, u8("zablokuj_adres"));
    EXPECT_EQ(abuse.karta()->dane, (Json::Value{{"adres", "2001:db8:1::/48"}, {"godziny", 24}}));
    // JSON numbers compare by value, so 24.0 would pass the check above. The type has to be tested
    // on its own.
    EXPECT_TRUE(abuse.karta()->dane["godziny"].is_number_integer());
    EXPECT_EQ(abuse.karta()->tytul, u8("Zablokuj   2001:db8:1::/48\t"));
    EXPECT_EQ(abuse.karta()->opis, u8("Przez 24 h serwer odpowie temu adresowi tylko odmową."));
    EXPECT_FALSE(abuse.karta()->dwaKlucze);
    expectPlainCard(*abuse.karta());
    // The form closed and keeps what was typed for the next time.
    EXPECT_FALSE(abuse.stan.property("blokuje").toBool());
    EXPECT_EQ(abuse.stan.property("adres").toString(), u8("  2001:db8:1::/48\t"));

    // The server takes the card once it is signed.
    abuse.console.model().setKarta([&] {
        // Works on a copy of the current card and adds only the reason, so the id and the
        // command's data stay the ones dalej prepared. The copy is complete before setKarta
        // replaces the original.
        auto card = *abuse.karta();
        card.powod = u8("Zgadywanie kodów z tej sieci.");
        return card;
    }());
    // Sending runs as a task of its own; settle lets it finish, and only then does the card hold
    // the server's result.
    abuse.console.spawn(abuse.console.model().sendCommand());
    abuse.console.settle();
    // Tests the card before its result, since reading wynik from an empty optional would be
    // undefined.
    ASSERT_TRUE(abuse.karta() && abuse.karta()->wynik);
    EXPECT_EQ(abuse.karta()->wynik->stan, u8("wykonane"));
}

TEST(RwNaduzyciaStan, HoldsOrResumesCodesAfterWhatTheScreenShows)
{
    const Language::Binding bound{Language::pl};
    Abuse running;
    // The argument is the state the screen shows, not the one wanted. False means codes are
    // running, so the card asks to hold them for 6 hours.
    running.stan.wstrzymaj(running.stan.wstrzymane());
    ASSERT_TRUE(running.karta());
    EXPECT_EQ(running.karta()->rodzaj, u8("wstrzymaj_kody"));
    EXPECT_EQ(running.karta()->dane, (Json::Value{{"godziny", 6}}));
    EXPECT_EQ(running.karta()->tytul, u8("Wstrzymaj paczki z kodów na 6 h"));
    EXPECT_EQ(running.karta()->opis, u8("Przez 6 godzin nikt nie zrobi nowej paczki z kodem."));
    expectPlainCard(*running.karta());

    running.stan.sprzatnij();
    EXPECT_EQ(running.karta()->rodzaj, u8("sprzatnij_teraz"));
    // A command without parameters still carries an object, an empty one, and not null.
    EXPECT_EQ(running.karta()->dane, Json::Value::object());
    EXPECT_EQ(running.karta()->tytul, u8("Sprzątnij teraz"));
    EXPECT_EQ(running.karta()->opis,
              u8("Serwer posprząta wygasłe paczki. Pliki z kontenera trafią do kolejki usuwania."));
    EXPECT_FALSE(running.karta()->dwaKlucze);
    expectPlainCard(*running.karta());

    Abuse held{"recznie"};
    ASSERT_TRUE(held.stan.wstrzymane());
    // Here the screen shows codes as held, so the same call turns into its opposite: 0 hours ends
    // the hold, and title and description change with it.
    held.stan.wstrzymaj(held.stan.wstrzymane());
    ASSERT_TRUE(held.karta());
    EXPECT_EQ(held.karta()->dane, (Json::Value{{"godziny", 0}}));
    EXPECT_EQ(held.karta()->tytul, u8("Wznów paczki z kodów"));
    EXPECT_EQ(held.karta()->opis, u8("Nowe kody znowu działają."));
}

TEST(RwNaduzyciaStan, ActsAfterTheRightAndEditsThresholdsOnlyAsOwner)
{
    const Language::Binding bound{Language::pl};
    // Counts the rows that offer an editor, adding each flag as 0 or 1. The tests expect 8 for the
    // owner and 0 for the other two roles, although all of them are shown the thresholds.
    const auto editors = [](const RwNaduzyciaStan& stan) {
        int count = 0;
        for (const auto& row : stan.progi())
            count += row.toMap().value("edytor").toBool();
        return count;
    };
    Abuse owner;
    EXPECT_TRUE(owner.stan.moze());
    EXPECT_EQ(editors(owner.stan), 8);

    Abuse moderator{"", {.rola = "moderator"}};
    EXPECT_TRUE(moderator.stan.moze());
    EXPECT_EQ(editors(moderator.stan), 0);

    Abuse observer{"", {.rola = "obserwator"}};
    ASSERT_TRUE(observer.stan.gotowy());
    EXPECT_FALSE(observer.stan.moze());
    EXPECT_EQ(editors(observer.stan), 0);
    // The adapter itself enforces the right: for an observer the form does not even open, whatever
    // the view might call.
    observer.stan.zablokuj();
    EXPECT_FALSE(observer.stan.property("blokuje").toBool());
    observer.stan.wstrzymaj(false);
    observer.stan.sprzatnij();
    // One check covers the three calls above, as any of them would have left a card in the model.
    EXPECT_FALSE(observer.karta());
    // Lifting a manual block is offered to everyone who sees it.
    observer.stan.odblokuj(u8("ip"), u8("203.0.113.45"));
    ASSERT_TRUE(observer.karta());
    EXPECT_EQ(observer.karta()->rodzaj, u8("odblokuj"));
}

TEST(RwProgStan, OpensWithTheCurrentValueAndTakesOneToAMillion)
{
    const Language::Binding bound{Language::pl};
    Abuse abuse;
    // Declared after the console's owner, so it goes first and does not outlive the model it
    // points to.
    RwProgStan prog;
    prog.setReruvu(&abuse.console.model());
    prog.setProperty("nazwa", u8("code_fail_limit"));
    prog.setProperty("tytul", u8("Złe próby kodu"));
    // The view hands the current value over as a property, and the editor starts from this 20
    // without reading the record itself.
    prog.setProperty("teraz", qint64(20));
    // Stands for text left from an earlier edit; zmien must overwrite it with the current value
    // when it opens.
    prog.setProperty("wartosc", u8("abandoned"));
    prog.zmien();
    EXPECT_TRUE(prog.property("otwarte").toBool());
    EXPECT_EQ(prog.property("wartosc").toString(), u8("20"));

    // The limits themselves are allowed: 1 and 1000000 pass, 0 and 1000001 do not. Text that is
    // not a whole number is refused in the same way as a number out of range.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"0", std::nullopt},
        {"1000001", std::nullopt},
        {"-5", std::nullopt},
        {"1 000", std::nullopt},
        {"5,0", std::nullopt},
        {"", std::nullopt},
        {"1", 1},
        {"1000000", 1'000'000},
        {"+50", 50},
    };
    for (const auto& [typed, value] : cases) {
        abuse.console.model().setKarta(std::nullopt);
        // Reopens the editor after an accepted value closed it. It also resets the text, so the
        // typed value has to be set afterwards.
        prog.zmien();
        prog.setProperty("wartosc", u8(typed));
        prog.dalej();
        // A refused value keeps the editor open and prepares no card; an accepted one does the
        // reverse.
        EXPECT_EQ(prog.property("otwarte").toBool(), !value) << typed;
        ASSERT_EQ(abuse.karta().has_value(), value.has_value()) << typed;
        // Only accepted rows have both a card and an expected number to read.
        if (value)
            EXPECT_EQ(abuse.karta()->dane["wartosc"].get<std::int64_t>(), *value) << typed;
    }

    prog.zmien();
    prog.setProperty("wartosc", u8("50"));
    prog.dalej();
    ASSERT_TRUE(abuse.karta());
    EXPECT_EQ(abuse.karta()->rodzaj, u8("zmien_limit"));
    EXPECT_EQ(abuse.karta()->dane, (Json::Value{{"nazwa", "code_fail_limit"}, {"wartosc", 50}}));
    EXPECT_TRUE(abuse.karta()->dane["wartosc"].is_number_integer());
    EXPECT_EQ(abuse.karta()->tytul, u8("Złe próby kodu: 50"));
    // The description carries the value now, not the new one.
    EXPECT_EQ(abuse.karta()->opis,
              u8("Teraz 20. Zmiana działa od razu po drugim kluczu i zostaje po restarcie serwera."));
    // Unlike the block, hold and clean-up cards, a threshold change needs a second key, as its
    // description also says.
    EXPECT_TRUE(abuse.karta()->dwaKlucze);
    expectPlainCard(*abuse.karta());

    prog.zmien();
    prog.setProperty("wartosc", u8("1000000"));
    prog.dalej();
    // The gauges group thousands, but this title repeats the bare digits, so a change to shared
    // number formatting must not reach it.
    EXPECT_EQ(abuse.karta()->tytul, u8("Złe próby kodu: 1000000")); // no grouping in the title
}

} // namespace
} // namespace plivok
