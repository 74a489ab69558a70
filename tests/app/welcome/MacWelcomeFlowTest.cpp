/*
 * Takes the Mac first-run flow through its steps against a real Station on loopback: permissions,
 * pairing, the first arrival, finishing and a relaunch. Two kinds of time are involved. The flow's
 * own waits pass only when a test moves the manual clock, which `drive` does, while the Station's
 * work needs the event loop to turn, which `test::waitFor` does. Tests that pair a phone or read a
 * link start the Station themselves or let `askPermissions` do it, and wait for the result before
 * going on.
 */
#include "app/welcome/MacWelcomeFlow.h"
#include "tests/app/welcome/FlowHarness.h"
#include "tests/support/Wait.h"

#include "base/PrivateFile.h"
#include "kit/link/PlivRequest.h"

#include <QTest>
#include <QVariant>

#include <gtest/gtest.h>

using namespace plivok;
using namespace std::chrono_literals;
using Row = MacWelcomeFlow::Row;

namespace {

// Runs the event loop and moves the flow's clock on, a tenth of a second at a time, until `done`.
bool drive(test::FlowHarness& h, const std::function<bool()>& done)
{
    return test::waitFor([&] {
        // Checked before the clock moves, so a condition that already holds costs the flow no
        // time, and again afterwards to catch what that tenth of a second set off.
        if (done())
            return true;
        h.clock.advance(100ms);
        return done();
    });
}

// Plays the phone's side: sends a hello with the key from the Station's current link and expects
// an answer without an error. The Station must be listening already, because `endpoint()` reads
// its port. A failed ASSERT here leaves only this helper, so the caller runs on and fails at its
// own wait.
void pairPhone(test::FlowHarness& h, const QString& name)
{
    const auto link = h.station->legacyPairingLink();
    ASSERT_TRUE(link);
    const auto reply =
        test::run(Uplink::request(PlivRequest::hello(std::nullopt, QStringLiteral("iPhone"), name, link->deviceKey()),
                                  {}, h.endpoint(), link->deviceKey(), h.stationClock, 10s));
    ASSERT_FALSE(reply.error);
}

Arrival photo(const std::filesystem::path& where)
{
    return Arrival::file(where, ItemKind::photo, WallTime{});
}

} // namespace

TEST(MacWelcomeFlow, NothingListensBeforeThePermissionsStepStartsTheStation)
{
    test::FlowHarness h;
    auto flow = h.flow(MacWelcomeStep::permissions);
    QTest::qWait(200); // time enough for a listener that had started
    EXPECT_FALSE(h.station->port());

    flow->askPermissions();
    EXPECT_EQ(flow->network(), Row::asking);
    EXPECT_EQ(flow->downloads(), Row::asking);
    // The consent is stored as soon as it is given, while both rows are still asking, so a
    // relaunch in between would find it.
    EXPECT_EQ(h.settings.boolean(u"powitanieZgody"), true);
    ASSERT_TRUE(test::waitFor([&] { return h.station->port().has_value(); }));

    // Files can land; the listener is never announced here, so the network row goes back to waiting
    // after about six seconds, and the flow moves on to pairing.
    ASSERT_TRUE(drive(h, [&] { return flow->step() == MacWelcomeStep::pair; }));
    EXPECT_EQ(flow->downloads(), Row::granted);
    EXPECT_EQ(flow->network(), Row::waiting);
    EXPECT_TRUE(std::filesystem::is_directory(h.downloads()));

    // One request per flow, even with a row back at waiting.
    flow->askPermissions();
    EXPECT_EQ(flow->downloads(), Row::granted);
}

TEST(MacWelcomeFlow, ADownloadsFolderThatCannotTakeFilesIsDenied)
{
    test::FlowHarness h;
    // A plain file stands where the landing folder's parent should be, so no folder can be made
    // beneath it.
    PrivateFile::write(QByteArray("not a folder"), h.root / "file");
    auto flow = h.flow(MacWelcomeStep::permissions, h.root / "file" / "Downloads");
    flow->askPermissions();
    ASSERT_TRUE(drive(h, [&] { return flow->downloads() != Row::asking; }));
    EXPECT_EQ(flow->downloads(), Row::denied);
}

TEST(MacWelcomeFlow, APhonePairedAtThePairingStepMovesOnAndBringsTheWindowBack)
{
    test::FlowHarness h;
    h.station->start(false);
    // Pairing goes over the network, so the port has to exist before `pairPhone` asks for the
    // endpoint.
    ASSERT_TRUE(test::waitFor([&] { return h.station->port().has_value(); }));
    auto flow = h.flow(MacWelcomeStep::pair);
    int paired = 0;
    flow->onPaired = [&] { ++paired; };
    // With no phone paired yet the name falls back to a general one; the name sent in the hello
    // replaces it below.
    EXPECT_EQ(flow->pairedName(), u"iPhone");
    const auto link = flow->pairingLink();
    EXPECT_TRUE(link.startsWith(u"vesmarick:")) << link.toStdString();

    pairPhone(h, QStringLiteral("Telefon Ani"));
    ASSERT_TRUE(test::waitFor([&] { return flow->step() == MacWelcomeStep::flick; }));
    EXPECT_EQ(paired, 1);
    EXPECT_EQ(flow->pairedName(), u"Telefon Ani");
}

TEST(MacWelcomeFlow, OnlyTheFirstArrivalCountsAndItLeadsToThePasteCard)
{
    test::FlowHarness h;
    auto flow = h.flow(MacWelcomeStep::permissions);
    const auto first = photo(h.downloads() / "a.jpg");
    flow->noteArrival(first);
    // Before the flick step an arrival is only remembered: the owner still has permissions and
    // pairing ahead.
    EXPECT_EQ(flow->step(), MacWelcomeStep::permissions);
    flow->noteArrival(photo(h.downloads() / "b.jpg"));
    EXPECT_EQ(flow->arrival(), first);

    // The same arrival at the flick step is what that card waits for, so here it moves the flow on
    // at once.
    auto flick = h.flow(MacWelcomeStep::flick);
    flick->noteArrival(first);
    EXPECT_EQ(flick->step(), MacWelcomeStep::paste);
}

TEST(MacWelcomeFlow, FinishingRemembersItAndTellsTheOwner)
{
    test::FlowHarness h;
    auto flow = h.flow(MacWelcomeStep::flick);
    std::optional<bool> openMenu;
    flow->onFinish = [&](bool open) { openMenu = open; };

    flow->finishFromPaste(); // not at the paste step: nothing
    EXPECT_EQ(flow->step(), MacWelcomeStep::flick);
    flow->advance(); // "Później" with nothing received: no card follows
    EXPECT_EQ(flow->step(), std::nullopt);
    EXPECT_EQ(openMenu, false);
    // Stored as well as reported, so that the next launch can tell that the first run is over.
    EXPECT_EQ(h.settings.boolean(u"powitanieGotowe"), true);

    // Once over, an arrival changes nothing.
    flow->noteArrival(photo(h.downloads() / "a.jpg"));
    EXPECT_FALSE(flow->arrival());
}

TEST(MacWelcomeFlow, TheStartAtLoginLeavesTheHomeCardOnlyWhenItIsOn)
{
    test::FlowHarness h;
    auto flow = h.flow(MacWelcomeStep::home);
    h.login.grants = false;
    flow->launchAtLogin();
    // A refusal leaves the card up, and the same button can ask again, as the second call does.
    EXPECT_EQ(flow->step(), MacWelcomeStep::home);
    h.login.grants = true;
    flow->launchAtLogin();
    EXPECT_EQ(flow->step(), MacWelcomeStep::permissions);
    EXPECT_TRUE(MacWelcomeFlow::readFacts(*h.station, h.settings, true, h.login).launchesAtLogin);
}

TEST(MacWelcomeFlow, ARelaunchResumesWhereTheOwnerLeft)
{
    test::FlowHarness h;
    // Without this the facts would lack the start at login, and the first step would be home
    // instead of pair.
    h.login.on = true;
    {
        // The inner scope ends the flow before the Station it works on is reset.
        auto flow = h.flow(MacWelcomeStep::permissions);
        flow->askPermissions();
        ASSERT_TRUE(drive(h, [&] { return flow->step() == MacWelcomeStep::pair; }));
    }
    h.station.reset();
    h.makeStation();
    // Read anew from the file, so the consent has to have reached the disk and not just the first
    // object's memory.
    Settings again{h.settings.file()};
    const auto facts = MacWelcomeFlow::readFacts(*h.station, again, true, h.login);
    EXPECT_TRUE(facts.permissionsAsked);
    EXPECT_EQ(MacWelcome::firstStep(facts), MacWelcomeStep::pair);
}

TEST(MacWelcomeFlow, ThePasteCardTellsWhereTheItemIs)
{
    test::FlowHarness h;
    struct Case {
        Arrival arrival;
        QString text;
    };
    const Case cases[] = {
        {photo(h.downloads() / "a.jpg"),
         "Zdjęcie jest już w\u00a0schowku tego komputera. Wklej je, gdzie chcesz. Plik czeka w\u00a0Pobranych."},
        {Arrival::file(h.downloads() / "Plivok" / "b.pdf", ItemKind::file, WallTime{}),
         "Plik jest już w\u00a0schowku tego komputera. Wklej go, gdzie chcesz. Czeka też w\u00a0Pobranych."},
        {Arrival::file(h.root / "data" / "Odebrane" / "c.mov", ItemKind::video, WallTime{}),
         "Film jest już w\u00a0schowku tego komputera. Wklej go, gdzie chcesz."},
        {Arrival::inlineText(QStringLiteral("hej"), WallTime{}),
         "Tekst jest już w\u00a0schowku tego komputera. Wklej go, gdzie chcesz."},
    };
    for (const auto& [arrival, text] : cases) {
        // A flow keeps its first arrival only, so each case needs a new one.
        auto flow = h.flow(MacWelcomeStep::flick);
        flow->noteArrival(arrival);
        EXPECT_EQ(flow->property("arrivalText").toString(), text) << arrival.name.toStdString();
    }
}

TEST(MacWelcomeFlow, ThePairingLinkIsTheStationsCurrentOneOrNone)
{
    test::FlowHarness h;
    auto flow = h.flow(MacWelcomeStep::pair);
    // Before the Station's first start nobody has read the key: no link rather than a made-up one.
    EXPECT_TRUE(flow->pairingLink().isEmpty());
    h.station->start(false);
    ASSERT_TRUE(test::waitFor([&] { return !flow->pairingLink().isEmpty(); }));
    const auto first = flow->pairingLink();
    EXPECT_EQ(first, h.station->legacyPairingLink()->url().text());

    // A renewed code replaces the shown one; the old one no longer pairs.
    ASSERT_TRUE(test::run(h.station->renewLegacyCode()));
    // Comparing with the Station's link alone would also pass while both still gave the old one,
    // hence the check against `first`.
    ASSERT_TRUE(test::waitFor([&] {
        const auto now = h.station->legacyPairingLink();
        return now && flow->pairingLink() == now->url().text() && flow->pairingLink() != first;
    }));
}
