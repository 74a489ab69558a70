/*
 * Plays the phone against a listening Station over real loopback connections and checks pairing,
 * arrivals, restarts, unpairing and a keyring that is slow or locked. A test usually takes a
 * pairing link, uses its device key for Uplink calls to the Harness's endpoint and then reads the
 * Station's lists or the fakes. Pairing and unpairing restart the listener and finish on later
 * turns of the event loop, so the tests wait for a status before they rely on it. A restart of the
 * program is played by resetting the Station and making a new one over the same settings and keys.
 */
#include "base/PrivateFile.h"
#include "kit/link/OutgoingItem.h"
#include "kit/link/Pairing.h"
#include "kit/link/Uplink.h"
#include "tests/app/hub/StationHarness.h"

#include <QDeadlineTimer>

#include <future>

using namespace plivok;
using namespace plivok::test;

TEST(Station, PairsThrowsAndCopiesABatchOnce)
{
    Harness h;
    const auto link = h.station->legacyPairingLink();
    ASSERT_TRUE(link);
    EXPECT_EQ(h.station->invite()->mac, h.station->macID()); // the invitation is there from the first start

    // The legacy link's hello carries no device ID; the key alone tells the Station which entry is
    // meant. That entry is then confirmed under `Ania`, not under `iPhone`.
    const auto hello = test::run(Uplink::request(
        PlivRequest::hello(std::nullopt, QStringLiteral("iPhone"), QStringLiteral("Ania"), link->deviceKey()), {},
        h.endpoint(), link->deviceKey(), h.clock, std::chrono::seconds{10}));
    EXPECT_FALSE(hello.error);
    ASSERT_EQ(h.station->confirmedDevices().size(), 1U);
    EXPECT_EQ(h.station->confirmedDevices()[0].name, u"Ania");

    const auto folder = test::freshFolder("out");
    std::vector<OutgoingItem> items;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        PrivateFile::write(QByteArray(name), folder / name);
        items.push_back(OutgoingItem::file(folder / name));
    }
    test::run(Uplink::send(std::move(items), h.endpoint(), link->deviceKey(), h.clock));
    // Waits for the inbox and the announcement together, since one may be there before the other.
    ASSERT_TRUE(test::waitFor([&] { return h.station->inbox().size() == 3 && !h.announced.empty(); }));
    EXPECT_EQ(h.announced.size(), 1U);
    // The recording clipboard keeps only its last write, so three entries mean that one write
    // carried the whole batch.
    EXPECT_EQ(h.clipboard.entries.size(), 3U);
    EXPECT_EQ(h.station->inClipboard().size(), 3U);
    EXPECT_EQ(*PrivateFile::read(h.root / "Downloads" / "b.jpg"), "b.jpg");
}

TEST(Station, ATextIsInTheSavedInboxWhenThePhoneHearsOfIt)
{
    Harness h;
    const auto link = h.station->legacyPairingLink();
    test::run(Uplink::send({OutgoingItem::text(QStringLiteral("hej"), QStringLiteral("text"))}, h.endpoint(),
                           link->deviceKey(), h.clock));
    // Acknowledged: the inbox file already holds it.
    const auto saved = PrivateFile::read(h.root / "data" / "inbox.json");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->contains("hej"));
}

TEST(Station, PairedDevicesReconnectAfterARestartOfTheProgram)
{
    Harness h;
    // Copied out of the optional because the Station it came from is about to be destroyed.
    const auto link = *h.station->legacyPairingLink();
    h.station.reset();
    h.make();
    test::run(Uplink::send({OutgoingItem::text(QStringLiteral("znowu"), QStringLiteral("text"))}, h.endpoint(),
                           link.deviceKey(), h.clock));
    EXPECT_EQ(h.station->inbox().front().text, u"znowu");
}

TEST(Station, UnpairingCutsALiveConnectionAndTheOldKey)
{
    Harness h;
    const auto link = *h.station->legacyPairingLink();
    // Held in a variable so that the connection stays open while the device is unpaired.
    auto connection = test::run(
        Uplink::dial(h.endpoint(), link.deviceKey(), std::nullopt, Duration::zero(), Uplink::dialTimeout, h.clock));
    ASSERT_TRUE(test::waitFor([&] { return h.station->openConnections() == 1; }));
    const auto legacy = h.station->devices().front();
    ASSERT_TRUE(test::run(h.station->unpair(legacy)));
    EXPECT_TRUE(test::waitFor([&] { return h.station->openConnections() == 0; }));
    // The listener has to be up again before the next send, so that the refusal comes from the old
    // key and not from a port nobody listens on.
    ASSERT_TRUE(test::waitFor([&] { return h.station->status() == Station::Status::listening; }));
    EXPECT_ANY_THROW(test::run(Uplink::send({OutgoingItem::text(QStringLiteral("x"), QStringLiteral("text"))},
                                            h.endpoint(), link.deviceKey(), h.clock)));
    // Unpairing the legacy device does not end legacy pairing: a link is offered again, under a
    // new key.
    EXPECT_NE(h.station->legacyPairingLink()->key, link.key);
}

TEST(Station, AnExpiredCodeConfirmsNothing)
{
    Harness h;
    h.station->beginPairing();
    ASSERT_TRUE(test::waitFor([&] { return h.station->pendingDevice().has_value(); }));
    const auto pending = *h.station->pendingDevice();
    const auto link = *h.station->pairingLink(pending);
    EXPECT_EQ(link.deviceID, pending.id);
    // Lets the restart set off by beginPairing finish before the stored devices are changed.
    ASSERT_TRUE(test::waitFor([&] { return h.station->status() == Station::Status::listening; }));
    // Its ten minutes run out before the phone says hello.
    auto devices = h.station->devices();
    // The new code is the last in the list. Moving its expiry one second into the past spares the
    // test the real wait.
    devices.back().expires = ReferenceTime::from(std::chrono::system_clock::now() - std::chrono::seconds{1});
    // Saved through a second DeviceBook over the same stores. The restart below makes a new
    // Station read the changed entry.
    DeviceBook(h.settings, h.keys, h.clock).save(devices);
    h.station.reset();
    h.make();
    EXPECT_FALSE(h.station->pairingLink(pending)); // pruned with its key at the start
}

TEST(Station, AParcelLandsAndFailsWhenTheStationIsGone)
{
    Harness h;
    // The placer is a callable that may outlive the Station, so it is taken once and used again
    // after the reset. It must then throw, so that the caller does not take the parcel for
    // delivered.
    auto place = h.station->placer();
    const auto staged = test::freshFolder("incoming") / "p.jpg";
    PrivateFile::write("p", staged);
    ReceivedParcel parcel;
    parcel.share = QStringLiteral("s");
    parcel.items = {{staged, QStringLiteral("p.jpg"), ItemKind::photo, 1}};
    test::run(place(parcel, ParcelFrom::person(QStringLiteral("Ola")), QStringLiteral("Od: Ola"), std::nullopt));
    EXPECT_EQ(h.station->inbox().size(), 1U);
    EXPECT_TRUE(h.clipboard.entries.empty()); // a person's parcel never reaches the clipboard
    h.station.reset();
    EXPECT_ANY_THROW(
        test::run(place(parcel, ParcelFrom::person(QStringLiteral("Ola")), QStringLiteral("Od: Ola"), std::nullopt)));
}

TEST(Station, PairingNeverWaitsForTheKeychainOnTheMainThread)
{
    Harness h; // a slow keyring holds up neither the Station's making nor its start
    const auto link = *h.station->legacyPairingLink();
    const auto hello = test::run(Uplink::request(
        PlivRequest::hello(std::nullopt, QStringLiteral("iPhone"), QStringLiteral("Ania"), link.deviceKey()), {},
        h.endpoint(), link.deviceKey(), h.clock, std::chrono::seconds{10}));
    EXPECT_FALSE(hello.error);
    h.station->beginPairing();
    ASSERT_TRUE(test::waitFor([&] { return h.station->pendingDevice().has_value(); }));
    // Taken before the cancel, because its device ID is needed below to look up a key that should
    // no longer exist.
    const auto code = *h.station->pairingLink(*h.station->pendingDevice());
    h.station->cancelPendingDevice();
    ASSERT_TRUE(test::run(h.station->renewLegacyCode()));
    ASSERT_TRUE(test::waitFor([&] { return h.station->status() == Station::Status::listening; }));
    // Covers every key call since the Harness was made: the start, the hello, the new code, its
    // cancelling and the renewal. It has to come before the load below, which the test itself
    // makes on the main thread and which would raise the count.
    EXPECT_EQ(h.keys.onMainThread, 0);
    EXPECT_NE(h.station->legacyPairingLink()->key, link.key);
    EXPECT_FALSE(h.keys.load(DeviceBook::keyName(*code.deviceID))); // the cancelled code's key is gone
}

// The pairing keys wait their turn in the one queue of the keyring that the rest of the program asks it
// through, so that a keyring asking for its password is asked once, never twice at the same time.
TEST(Station, PairingKeysAreAskedInTheKeyringsOneQueue)
{
    // The queue goes after the Station and before the stores, as in the program, since work it holds
    // may ask them still.
    auto keyring = std::make_unique<KeyringWorker>();
    Harness h{{.keyring = keyring.get()}};
    // Holds the queue shut: the first task blocks the keyring's worker until the gate is given a
    // value.
    std::promise<void> gate;
    Scope scope;
    // The coroutine takes what it needs as parameters, which live in its own frame. Captures would
    // live in the lambda, a temporary that is gone once this statement ends.
    scope.spawn([](KeyringWorker& keyring, std::shared_future<void> open) -> Task<void> {
        co_await keyring.run([open] { open.wait(); });
    }(*keyring, gate.get_future().share()));
    // Taken after the Harness has come up, so that the key calls of the start are not counted
    // against the renewal.
    const int before = h.keys.calls;
    std::optional<bool> renewed;
    scope.spawn([](Station& station, std::optional<bool>& renewed) -> Task<void> {
        renewed = co_await station.renewLegacyCode();
    }(*h.station, renewed));
    // The Station's turns go on meanwhile; its call waits behind the one that holds the queue.
    for (QDeadlineTimer deadline(300); !deadline.hasExpired() && h.keys.calls == before;)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The loop above turns events for up to 300 ms and stops early if a key is touched. An
    // unchanged count means that the renewal is still queued behind the gate.
    EXPECT_EQ(h.keys.calls, before);
    gate.set_value();
    EXPECT_TRUE(test::waitFor([&] { return renewed.has_value(); }));
    EXPECT_EQ(renewed, std::optional(true));
    EXPECT_GT(h.keys.calls, before);
    // Done by hand because leaving the scope would destroy the Harness with its stores before the
    // keyring, which was declared first. The Station goes before the queue it uses.
    h.station.reset();
    keyring.reset();
}

TEST(Station, ALockedKeyringIsWaitedForAndTheListenerComesUpWithItsKeys)
{
    Harness h;
    const auto link = *h.station->legacyPairingLink();
    h.station.reset();
    h.keys.locked = true;
    // Does not wait for the listener, which cannot come up while the keys are locked.
    h.make(false);
    ASSERT_TRUE(test::waitFor([&] { return h.station->status() == Station::Status::failed; }));
    EXPECT_FALSE(h.station->legacyPairingLink());
    // Nothing here calls start again: the Station tries by itself, and since the Harness runs on
    // system time the wait below is a real one.
    h.keys.locked = false; // the owner unlocks it; the next try finds the keys
    ASSERT_TRUE(test::waitFor([&] { return h.station->status() == Station::Status::listening; }));
    // The same key as before shows that a locked keyring was not taken for an empty one, which
    // would have led to new keys and cut off paired phones.
    EXPECT_EQ(h.station->legacyPairingLink()->key, link.key);
    test::run(Uplink::send({OutgoingItem::text(QStringLiteral("po odblokowaniu"), QStringLiteral("text"))},
                           h.endpoint(), link.deviceKey(), h.clock));
    EXPECT_EQ(h.station->inbox().front().text, u"po odblokowaniu");
}

TEST(Station, UnpairingAlsoCutsWhatAnEarlierListenerKept)
{
    Harness h;
    const auto link = *h.station->legacyPairingLink();
    auto connection = test::run(
        Uplink::dial(h.endpoint(), link.deviceKey(), std::nullopt, Duration::zero(), Uplink::dialTimeout, h.clock));
    ASSERT_TRUE(test::waitFor([&] { return h.station->openConnections() == 1; }));
    h.station->beginPairing(); // a restart that lets open connections finish
    ASSERT_TRUE(test::waitFor([&] { return h.station->pendingDevice().has_value(); }));
    ASSERT_TRUE(test::waitFor([&] { return h.station->status() == Station::Status::listening; }));
    // The connection belongs to the listener from before the restart. Without this check the end
    // of the test could pass because the restart had already dropped it.
    EXPECT_EQ(h.station->openConnections(), 1U);
    ASSERT_TRUE(test::run(h.station->unpair(h.station->devices().front())));
    EXPECT_TRUE(test::waitFor([&] { return h.station->openConnections() == 0; }));
}

TEST(Station, AKeyThatCannotBeChangedChangesNothing)
{
    Harness h;
    const auto link = *h.station->legacyPairingLink();
    ASSERT_FALSE(test::run(Uplink::request(PlivRequest::hello(std::nullopt, QStringLiteral("iPhone"), std::nullopt,
                                                              link.deviceKey()),
                                           {}, h.endpoint(), link.deviceKey(), h.clock, std::chrono::seconds{10}))
                     .error);
    // Taken after the hello, so the comparison below covers the confirmed state as well.
    const auto devices = h.station->devices();
    h.keys.locked = true;
    // While locked, WatchedKeys refuses to load or write but still removes. A change that dropped
    // the old key before storing the new one would therefore lose it, and the checks below would
    // notice.
    EXPECT_FALSE(test::run(h.station->unpair(devices.front())));
    EXPECT_FALSE(test::run(h.station->renewLegacyCode()));
    h.keys.locked = false;
    EXPECT_EQ(h.station->devices(), devices);
    EXPECT_EQ(h.station->legacyPairingLink()->key, link.key);
    test::run(Uplink::send({OutgoingItem::text(QStringLiteral("dalej"), QStringLiteral("text"))}, h.endpoint(),
                           link.deviceKey(), h.clock)); // the old key still gets through
    EXPECT_EQ(h.station->inbox().front().text, u"dalej");
}

TEST(Station, ARemovalThatCannotBeSavedIsReportedAndStillCutsThePhoneOff)
{
    Harness h;
    h.station->beginPairing();
    ASSERT_TRUE(test::waitFor([&] { return h.station->pendingDevice().has_value(); }));
    const auto code = *h.station->pairingLink(*h.station->pendingDevice());
    ASSERT_TRUE(test::waitFor([&] { return h.station->status() == Station::Status::listening; }));
    // Unlike a legacy hello this one names the device ID from the code, and it turns the pending
    // entry into a confirmed device.
    ASSERT_FALSE(test::run(Uplink::request(PlivRequest::hello(code.deviceID, QStringLiteral("iPad"), std::nullopt,
                                                              code.deviceKey()),
                                           {}, h.endpoint(), code.deviceKey(), h.clock, std::chrono::seconds{10}))
                     .error);
    const auto file = h.root / "settings.json";
    fs::remove(file);
    // A folder with a file in it takes the settings file's place, so the changed device list
    // cannot be written.
    fs::create_directory(file);
    PrivateFile::write("", file / "inside");

    // False means only that the removal was not saved. In memory it stands: of the two devices
    // just the legacy one is left.
    EXPECT_FALSE(test::run(h.station->unpair(h.station->devices().back())));
    EXPECT_EQ(h.station->devices().size(), 1U);
    // Waits for the listener so that the hello below reaches it and is refused for its key.
    ASSERT_TRUE(test::waitFor([&] { return h.station->status() == Station::Status::listening; }));
    EXPECT_ANY_THROW(test::run(
        Uplink::request(PlivRequest::hello(code.deviceID, QStringLiteral("iPad"), std::nullopt, code.deviceKey()), {},
                        h.endpoint(), code.deviceKey(), h.clock, std::chrono::seconds{10})));
}
