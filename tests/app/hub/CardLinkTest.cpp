/*
 * Opens links on a Station and checks what reaches its fakes: the question asked, the card added,
 * the screen shown or the message left. CardDesk holds the fakes and the Station together, and a
 * fresh desk for each case keeps one case's records out of the next. A usable card leads to a
 * question and, after a yes, to addCard; a refused one ends in a message with no question asked.
 * The last test uses the same desk to count session watches while the menu opens and closes.
 */
#include "app/hub/Station.h"
#include "base/X25519.h"
#include "platform/MemorySecretStore.h"
#include "platform/MemorySharedStore.h"
#include "platform/Settings.h"
#include "tests/app/hub/DesktopFakes.h"
#include "tests/app/hub/StationParts.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

using namespace plivok;
using namespace plivok::test;

namespace {

class FakeExchange final : public CardExchangeSide {
public:
    // The answer ignores the card: a set text refuses whichever card comes, and nullopt lets the
    // Station go on to the question.
    std::optional<QString> problemWith(const DeviceCard&) const override { return problem; }
    void setMessage(QString text) override { message = text; }
    Task<void> addCard(DeviceCard card) override
    {
        added.push_back(card.name);
        co_return;
    }
    std::optional<QString> problem;
    std::optional<QString> message;
    std::vector<QString> added;
};

class Screens final : public Revealer {
public:
    void reveal(Screen screen) override { shown.push_back(screen); }
    std::vector<Screen> shown;
};

// A Station that is never started: card links touch neither the listener nor the network.
struct CardDesk : Grounds {
    FakeConfirmations confirmations;
    Screens screens;
    FakeExchange exchange;
    // Declared after the fakes it holds pointers to, so that it is destroyed before them.
    Station station{parts({.confirmations = &confirmations, .revealer = &screens})};

    CardDesk() : Grounds("cards") { station.setCardExchange(&exchange); }
};

QString cardLink(const char* scheme, const char* host)
{
    const DeviceCard card(X25519::PrivateKey::generate().publicKey(), DeviceKind::iphone, u"Ola");
    // Swaps scheme and host in the finished URL and leaves the encoded card alone, so "https" with
    // "card" gives a link that is wrong in its scheme and nothing else.
    return card.url().replace(QStringLiteral("vesmarick://card"),
                              QString::fromLatin1(scheme) + QStringLiteral("://") + QString::fromLatin1(host));
}

} // namespace

TEST(CardLinks, AskFirstThenShowThePeopleAndAdd)
{
    for (const bool yes : {true, false}) {
        CardDesk d;
        d.confirmations.answer = yes;
        // The odd capitals are deliberate input: scheme and host must match whatever their case.
        d.station.open(cardLink("VESMARICK", "Card"));
        test::waitFor([&] { return !d.confirmations.asked.empty(); });
        ASSERT_EQ(d.confirmations.asked.size(), 1U);
        EXPECT_EQ(d.confirmations.asked[0].message, u"Dodać Ola do ludzi?");
        EXPECT_EQ(d.confirmations.asked[0].confirm, u"Dodaj");
        EXPECT_EQ(d.exchange.added, yes ? std::vector<QString>{QStringLiteral("Ola")} : std::vector<QString>{});
        EXPECT_EQ(d.screens.shown, yes ? std::vector{Revealer::Screen::people} : std::vector<Revealer::Screen>{});
        EXPECT_FALSE(d.exchange.message);
    }
}

TEST(CardLinks, OtherLinksAndUnusableCards)
{
    struct Row {
        QString link;
        std::optional<QString> problem;
        std::optional<QString> message;
    };
    // The first two rows are not card links and pass in silence. The third has the right scheme
    // and host but unreadable content, and the fourth reads well but is refused by the exchange,
    // whose text must arrive unchanged.
    const Row rows[] = {
        {cardLink("vesmarick", "pair"), std::nullopt, std::nullopt},
        {cardLink("https", "card"), std::nullopt, std::nullopt},
        {QStringLiteral("vesmarick://card?c=zepsute"), std::nullopt, QStringLiteral("To nie jest wizytówka Plivoka.")},
        {cardLink("vesmarick", "card"), QStringLiteral("To Twoja wizytówka."), QStringLiteral("To Twoja wizytówka.")},
    };
    for (const auto& row : rows) {
        CardDesk d;
        d.exchange.problem = row.problem;
        d.station.open(row.link);
        EXPECT_TRUE(d.confirmations.asked.empty()) << row.link.toStdString();
        EXPECT_TRUE(d.exchange.added.empty());
        EXPECT_EQ(d.exchange.message, row.message) << row.link.toStdString();
        // A message comes with one screen shown; an ignored link must not bring up a window.
        EXPECT_EQ(d.screens.shown.size(), row.message ? 1U : 0U) << row.link.toStdString();
    }
}

TEST(CardLinks, OpeningTheMenuRenewsTheSessionWatchOnce)
{
    ManualClock time;
    FakeAgents agents{time}; // outlives the Station, as every part plugged into it must
    CardDesk d;
    d.station.setAgents(&agents);
    PlivSession live;
    live.id = live.backgroundID = QStringLiteral("bg");
    d.station.sessionBook().add(live);
    d.station.setMenuOpen(true);
    d.station.setMenuOpen(true); // still open: nothing new
    EXPECT_EQ(agents.watches, 1);
    d.station.setMenuOpen(false);
    d.station.setMenuOpen(true);
    EXPECT_EQ(agents.watches, 2);
    // Two watches have begun but one is alive. The manual clock never moves here, so the first
    // cannot have slept out its hour: it was dropped.
    EXPECT_EQ(agents.watching, 1);
}
