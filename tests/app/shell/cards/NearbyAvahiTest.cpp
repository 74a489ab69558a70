// Runs only inside tests/platform/avahi/netns.sh: a network namespace of its own, a private bus, and an
// Avahi daemon that each test starts and ends itself.

#include "tests/app/shell/cards/CardDesk.h"

#include "kit/exchange/Nearby.h"
#include "kit/exchange/Neighbors.h"
#include "platform/Browser.h"
#include "tests/support/AvahiDaemon.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

using namespace plivok;
using namespace plivok::test;
using namespace Qt::StringLiterals;

namespace {

class OnTheNetwork : public testing::Test {
protected:
    void SetUp() override
    {
        if (!insideOwnNetwork())
            GTEST_FAIL() << "run through tests/platform/avahi/netns.sh; never against the machine's own daemon";
    }

    AvahiDaemon daemon;
};

// The instance names of a service type that the room hears now.
std::set<QString> heard(const Browser& browser)
{
    std::set<QString> names;
    for (const auto& service : browser.services())
        names.insert(service.name);
    return names;
}

// How the owner would see what Nearby found, matched with the people list.
std::vector<FoundPerson> seen(CardDesk& desk, const Nearby& nearby)
{
    return Nearby::people(nearby.cards(), desk.devicePub(), desk.personKey(), {}, desk.clock.now(),
                          desk.postbox->trustedNameKeys(), desk.people());
}

// Lets the event loop and the daemon work for a while, for checks that something does not happen.
void settle(std::chrono::milliseconds time)
{
    SystemClock clock;
    run([](Clock& clock, std::chrono::milliseconds time) -> Task<void> { co_await clock.sleep(time); }(clock, time));
}

} // namespace

TEST_F(OnTheNetwork, TwoComputersInOneRoomFindAndAddEachOtherAndShowTheirCardOnlyWhileAsked)
{
    daemon.start();
    InProcessRelay relay;
    CardDesk ania{relay, "ania"};
    CardDesk bartek{relay, "bartek"};
    ania.becomeOwner(u"Ania"_s);
    bartek.becomeOwner(u"Bartek"_s);
    run(ania.core().prepareInvite());
    run(bartek.core().prepareInvite());
    ASSERT_TRUE(ania.core().inviteNearby() && bartek.core().inviteNearby());

    SystemClock clock;
    Browser room{clock, QString::fromLatin1(Nearby::serviceType), [](Browser::Change, const FoundService&) {}};
    Nearby aniaNearby{clock};
    Nearby bartekNearby{clock};
    ASSERT_TRUE(waitFor([&] { return heard(room).empty(); }));
    aniaNearby.show(ania.core().inviteNearby());
    bartekNearby.show(bartek.core().inviteNearby());
    ASSERT_TRUE(waitFor([&] { return seen(ania, aniaNearby).size() == 1 && seen(bartek, bartekNearby).size() == 1; }));

    const auto forAnia = seen(ania, aniaNearby).front();
    const auto forBartek = seen(bartek, bartekNearby).front();
    EXPECT_EQ(forAnia.card.pub, bartek.devicePub());
    EXPECT_EQ(forBartek.card.pub, ania.devicePub());
    EXPECT_EQ(forAnia.state.which, NearbyPerson::State::Case::stranger);
    const auto added = run(ania.core().addFound(forAnia.card, std::nullopt));
    const auto answered = run(bartek.core().addFound(forBartek.card, std::nullopt));
    EXPECT_EQ(added.which, AddResult::Case::done) << added.text.toStdString();
    EXPECT_EQ(answered.which, AddResult::Case::done) << answered.text.toStdString();
    ASSERT_TRUE(waitFor(
        [&] {
            const auto a = bartek.entryFor(ania);
            const auto b = ania.entryFor(bartek);
            return a && b && a->state == Person::State::added && b->state == Person::State::added;
        },
        std::chrono::seconds{30}));
    // The circle now says who it is.
    ASSERT_TRUE(
        waitFor([&] { return seen(ania, aniaNearby).front().state.which == NearbyPerson::State::Case::added; }));

    // Bartek stops showing his card: it leaves the room, and Ania's stays.
    bartekNearby.show(std::nullopt);
    ASSERT_TRUE(waitFor([&] { return aniaNearby.cards().empty(); }));
    EXPECT_EQ(heard(room), std::set<QString>{aniaNearby.serviceName()});
    aniaNearby.show(std::nullopt);
    ASSERT_TRUE(waitFor([&] { return heard(room).empty(); }));
}

TEST_F(OnTheNetwork, PresenceTakesANewNameEveryTenMinutes)
{
    daemon.start();
    ManualClock clock;
    SystemClock real;
    Browser room{real, QString::fromLatin1(Neighbors::serviceType), [](Browser::Change, const FoundService&) {}};
    Neighbors here{clock};
    Neighbors there{clock};
    int made = 0;
    const auto maker = [&made](const QByteArray& nonce) {
        ++made;
        return TxtRecord{{"v", "1"}, {"n", nonce.toHex()}};
    };
    here.start(maker);
    there.start(maker);
    const QString first = here.serviceName();
    ASSERT_TRUE(waitFor([&] { return heard(room) == std::set{first, there.serviceName()}; }));
    ASSERT_TRUE(waitFor([&] { return here.found().size() == 1 && there.found().size() == 1; }));
    const auto before = here.found();

    clock.advance(Neighbors::rotation - std::chrono::seconds{1});
    EXPECT_EQ(here.serviceName(), first);
    clock.advance(std::chrono::seconds{1});
    EXPECT_NE(here.serviceName(), first);
    ASSERT_TRUE(waitFor([&] { return heard(room) == std::set{here.serviceName(), there.serviceName()}; }));
    // Each fresh record carries a fresh nonce.
    ASSERT_TRUE(
        waitFor([&] { return there.found().size() == 1 && here.found().size() == 1 && here.found() != before; }));
    EXPECT_EQ(made, 4);

    here.stop();
    ASSERT_TRUE(waitFor([&] { return there.found().empty(); }));
}

TEST_F(OnTheNetwork, AFailedAdvertisementStartsOverTwoSecondsLater)
{
    // A daemon that only listens: every advertisement fails.
    const auto config = freshFolder("quiet") / "avahi-daemon.conf";
    {
        std::ifstream in(avahiConfig());
        std::ofstream out(config);
        for (std::string line; std::getline(in, line);) {
            out << line << '\n';
            if (line == "[publish]")
                out << "disable-publishing=yes\n";
        }
    }
    daemon.start(config);
    ManualClock clock;
    Neighbors here{clock};
    int made = 0;
    here.start([&made](const QByteArray& nonce) {
        ++made;
        return TxtRecord{{"v", "1"}, {"n", nonce.toHex()}};
    });
    ASSERT_EQ(made, 1);
    // The daemon's refusal arrives; nothing starts over before its time.
    ASSERT_TRUE(waitFor([&] { return clock.pending() >= 2; }));
    clock.advance(Neighbors::restartDelay - std::chrono::milliseconds{1});
    settle(std::chrono::milliseconds{500});
    EXPECT_EQ(made, 1);
    clock.advance(std::chrono::milliseconds{1});
    EXPECT_TRUE(waitFor([&] { return made == 2; }));
    // And it keeps trying while it keeps failing, once per delay.
    ASSERT_TRUE(waitFor([&] { return clock.pending() >= 2; }));
    clock.advance(Neighbors::restartDelay);
    EXPECT_TRUE(waitFor([&] { return made == 3; }));
    here.stop();
}
