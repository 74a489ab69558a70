/*
 * Checks how the list of paired devices is read, repaired and saved, and where the devices' keys
 * come from. Book wires a DeviceBook to a settings file in a fresh folder, an in-memory key store
 * and a manual clock; two tests swap in stores that throw. DeviceBook turns stored JSON into
 * PairedDevice values and back, while PairedDevices keeps the live list on top of it, judges which
 * entries are stale and retries a failed save as the clock moves.
 */
#include "app/hub/DeviceBook.h"
#include "app/hub/PairedDevices.h"
#include "base/Clock.h"
#include "base/PrivateFile.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/DeviceIdentity.h"
#include "platform/Keychain.h"
#include "platform/MemorySecretStore.h"
#include "platform/Settings.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

using namespace plivok;
using namespace std::chrono_literals;

namespace {

// A store that cannot answer, as a locked keyring.
class LockedStore final : public SecretStore {
public:
    std::optional<QByteArray> load(const QString&) const override
    {
        throw KeychainError(KeychainError::Case::locked, "locked");
    }
    // Counts instead of failing, so a test can prove that nobody tried to write after a load that
    // threw.
    void write(const QByteArray&, const QString&) override { ++writes; }
    void remove(const QString&) noexcept override {}
    int writes = 0;
};

struct Book {
    // The order of the members matters: settings needs the folder, and book is built on settings,
    // keys and clock, so it comes last and is destroyed first.
    std::filesystem::path folder = test::freshFolder("devices");
    Settings settings{folder / "settings.json"};
    MemorySecretStore keys;
    ManualClock clock;
    DeviceBook book{settings, keys, clock};
};

PairedDevice device(QString id, bool confirmed)
{
    PairedDevice made;
    made.id = std::move(id);
    made.name = QStringLiteral("Telefon");
    made.confirmed = confirmed;
    return made;
}

} // namespace

// With nothing stored, load makes the list itself and saves it at once. Its argument becomes the
// confirmed mark of the new legacy entry. The key named "station" is still absent afterwards,
// since loading does not create it.
TEST(DeviceBook, FirstLoadMakesTheLegacyDeviceAndLeavesItsKeyToTheStart)
{
    Book b;
    const auto devices = b.book.load(true);
    ASSERT_EQ(devices.size(), 1U);
    EXPECT_EQ(devices[0].id, u"legacy");
    EXPECT_EQ(devices[0].name, u"iPhone");
    EXPECT_TRUE(devices[0].confirmed);
    EXPECT_FALSE(devices[0].expires);
    EXPECT_FALSE(b.keys.load(QStringLiteral("station")));
    EXPECT_EQ(b.settings.value(u"devices")->size(), 1U);
}

TEST(DeviceBook, AStoredLegacyDeviceIsNeitherMovedNorRewritten)
{
    Book b;
    // Stored second and unconfirmed, while load is told true: the argument must not touch an entry
    // that already exists, nor may the entry move to the front.
    b.book.save({device(QStringLiteral("AAAAAAAAAAA"), true), device(QStringLiteral("legacy"), false)});
    const auto before = b.settings.value(u"devices");
    const auto devices = b.book.load(true);
    EXPECT_EQ(devices[1].id, u"legacy");
    EXPECT_EQ(b.settings.value(u"devices"), before);
    EXPECT_FALSE(b.keys.load(QStringLiteral("station")));
}

TEST(DeviceBook, LegacyDeviceGoesFirstAndOthersKeepTheirOrder)
{
    Book b;
    // Stored as B then A, which is not alphabetical, so a load that sorted the list would be
    // caught. The result is legacy, B, A.
    b.book.save({device(QStringLiteral("BBBBBBBBBBB"), true), device(QStringLiteral("AAAAAAAAAAA"), false)});
    const auto devices = b.book.load(false);
    ASSERT_EQ(devices.size(), 3U);
    EXPECT_EQ(devices[0].id, u"legacy");
    EXPECT_FALSE(devices[0].confirmed);
    EXPECT_EQ(devices[1].id, u"BBBBBBBBBBB");
    EXPECT_EQ(devices[2].id, u"AAAAAAAAAAA");
}

TEST(DeviceBook, AnUnreadableListIsKeptAsideBeforeItIsReplaced)
{
    // Two ways to be unreadable: an array whose entry lacks a field, and an object where an array
    // belongs. In both, load falls back to a list of the legacy entry alone, so the AAAAAAAAAAA
    // device is not in the result.
    const nlohmann::json broken[] = {
        nlohmann::json::parse(R"([{"id":"AAAAAAAAAAA","name":"x","added":1}])"), // no "confirmed"
        nlohmann::json::parse(R"({"id":"legacy"})"),
    };
    for (const auto& stored : broken) {
        Book b;
        b.settings.setValue(u"devices", stored);
        const auto devices = b.book.load(true);
        ASSERT_EQ(devices.size(), 1U);
        EXPECT_EQ(devices[0].id, u"legacy");
        bool kept = false;
        for (const auto& [key, value] :
             nlohmann::json::parse(PrivateFile::read(b.settings.file())->toStdString()).items())
            kept = kept || (key.starts_with("devices.unreadable-") && value == stored);
        EXPECT_TRUE(kept) << stored.dump();
    }
}

TEST(DeviceBook, AMalformedCardCostsOnlyTheCard)
{
    Book b;
    // The card is an object of the wrong content, while the entry around it is sound. Dropping the
    // whole entry for it would lose a confirmed device, so the card comes back empty and added
    // keeps its 3.5.
    b.settings.setValue(u"devices", nlohmann::json::parse(R"([{"id":"legacy","name":"iPhone","added":3.5,
        "confirmed":true,"card":{"v":1,"id":"nope"}}])"));
    const auto devices = b.book.load(false);
    ASSERT_EQ(devices.size(), 1U);
    EXPECT_FALSE(devices[0].card);
    EXPECT_DOUBLE_EQ(devices[0].added.seconds, 3.5);
}

TEST(DeviceBook, AStoreThatCannotAnswerKeepsItsLegacyKey)
{
    const auto folder = test::freshFolder("locked");
    Settings settings{folder / "settings.json"};
    LockedStore keys;
    ManualClock clock;
    DeviceBook book{settings, keys, clock};
    const auto devices = book.load(true);
    EXPECT_EQ(devices.size(), 1U);
    // A store that cannot answer is not an empty one. A key written here could replace the one
    // that is merely locked away.
    EXPECT_EQ(keys.writes, 0);
    // The error reaches the caller rather than turning into an empty result, which would read as
    // "no key".
    EXPECT_THROW((void)book.deviceKey(devices[0]), KeychainError);
}

TEST(DeviceBook, PendingDevicesHaveTenMinutesAndAKeyOfTheirOwn)
{
    Book b;
    // Taken once and passed in, so added can be compared exactly with the same instant after its
    // conversion to reference time.
    const auto at = b.clock.now();
    const auto pending = b.book.makePending(at);
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->id.size(), 11);
    EXPECT_FALSE(pending->confirmed);
    // Both are in seconds: added plus 600 gives expires, whatever the clock's start.
    EXPECT_DOUBLE_EQ(pending->expires->seconds - pending->added.seconds, 600);
    EXPECT_DOUBLE_EQ(pending->added.seconds, ReferenceTime::from(at).seconds);
    // Asked for by the device afterwards, which shows that makePending has already stored the key
    // under the new entry.
    const auto key = b.book.deviceKey(*pending);
    ASSERT_TRUE(key);
    // The identity carries the device's id after a fixed prefix, so two devices never share one.
    EXPECT_EQ(key->identity, "pl.vesmarick.v2/" + pending->id.toUtf8());
    EXPECT_EQ(key->key.size(), 32);
}

TEST(DeviceBook, NoPendingDeviceWithoutItsKey)
{
    const auto folder = test::freshFolder("refused");
    Settings settings{folder / "settings.json"};
    class Refusing final : public SecretStore {
    public:
        std::optional<QByteArray> load(const QString&) const override { return std::nullopt; }
        void write(const QByteArray&, const QString&) override
        {
            // Throws on write while load says "nothing here", so the failure can come from saving
            // the new key alone. makePending must catch it and return nothing: a device without a
            // stored key could never be paired.
            throw KeychainError(KeychainError::Case::denied, "no");
        }
        void remove(const QString&) noexcept override {}
    } keys;
    ManualClock clock;
    DeviceBook book{settings, keys, clock};
    EXPECT_FALSE(book.makePending(clock.now()));
}

TEST(PairedDevice, TellsTabletsFromPhones)
{
    DeviceCard pad;
    pad.kind = DeviceKind::ipad;
    DeviceCard phone;
    phone.kind = DeviceKind::iphone;
    struct Case {
        std::optional<QString> model;
        std::optional<DeviceCard> card;
        QString name;
        bool isPad;
    };
    // The model decides first, then the card, then the name. Row one has an iPad model against a
    // phone's card and is a tablet; row four has no model, so the card outweighs the name
    // "Telefon"; row three has the name alone to go by.
    const Case cases[] = {
        {QStringLiteral("iPad"), phone, QStringLiteral("x"), true},
        {QStringLiteral("iPhone"), std::nullopt, QStringLiteral("iPad Pro"), false},
        {std::nullopt, std::nullopt, QStringLiteral("iPad Pro"), true},
        {std::nullopt, pad, QStringLiteral("Telefon"), true},
        {QStringLiteral("iPhone"), phone, QStringLiteral("iPad"), false},
    };
    for (const auto& c : cases) {
        PairedDevice d;
        d.model = c.model;
        d.card = c.card;
        d.name = c.name;
        EXPECT_EQ(d.isPad(), c.isPad) << c.name.toStdString();
    }
}

TEST(PairedDevice, AnAbsentMarkIsNotAFalseOne)
{
    PairedDevice a = device(QStringLiteral("AAAAAAAAAAA"), true);
    PairedDevice b = a;
    // Unset and false are different values here. Encoding leaves the unset mark out instead of
    // writing false, so a round trip gives back an equal device.
    b.viaInvite = false;
    EXPECT_NE(a, b);
    const auto json = Json::encode(a);
    EXPECT_FALSE(json.contains("viaInvite"));
    EXPECT_EQ(Json::decode<PairedDevice>(json), a);
}

TEST(PairedDevices, WhichUnconfirmedEntriesAreStale)
{
    Book b;
    PairedDevices devices(b.book, b.clock);
    const auto now = b.clock.now();
    // left is counted from now: 0s expires at this very moment, a negative value has already
    // passed, and nullopt means no expiry at all.
    const auto entry = [&](QString id, bool confirmed, std::optional<std::chrono::seconds> left,
                           std::optional<bool> invited) {
        PairedDevice made = device(std::move(id), confirmed);
        if (left)
            made.expires = ReferenceTime::from(now + *left);
        made.viaInvite = invited;
        return made;
    };
    const PairedDevice shown = entry(QStringLiteral("pokazywany01"), false, 300s, std::nullopt);
    // Must come before the checks: an uninvited, unconfirmed entry is spared while it is the one
    // on show.
    devices.setPending(shown);
    // The limit itself counts as past: 0s is stale and 1s is not. The fifth row shares its id with
    // the code on show, yet its time is up, so being on show does not save it. An invited entry
    // needs no code on show, but it does need an expiry: without one it is stale.
    const std::tuple<const char*, PairedDevice, bool> cases[] = {
        {"confirmed, even past its time", entry(QStringLiteral("potwierdzon"), true, -5s, std::nullopt), false},
        {"the legacy entry", entry(QStringLiteral("legacy"), false, std::nullopt, std::nullopt), false},
        {"the code on show", shown, false},
        {"a code no longer on show", entry(QStringLiteral("staryKod001"), false, 300s, false), true},
        {"a code whose time is up", entry(QStringLiteral("pokazywany01"), false, 0s, std::nullopt), true},
        {"invited, within its time", entry(QStringLiteral("zaproszony1"), false, 1s, true), false},
        {"invited, past its time", entry(QStringLiteral("zaproszony2"), false, 0s, true), true},
        {"unconfirmed without a time", entry(QStringLiteral("bezCzasu001"), false, std::nullopt, true), true},
    };
    for (const auto& [what, listed, stale] : cases)
        EXPECT_EQ(devices.isStale(listed, now), stale) << what;
}

TEST(PairedDevices, AChangeThatCannotBeSavedIsNotMadeAndARemovalIsSavedUntilItHolds)
{
    Book b;
    PairedDevices devices(b.book, b.clock);
    devices.load(false);
    ASSERT_TRUE(devices.append(device(QStringLiteral("telefon0001"), true)));
    ASSERT_TRUE(devices.append(device(QStringLiteral("nowy0000001"), false)));
    int announced = 0;
    // Set after the two appends, so the counter sees later changes only.
    devices.changed = [&] { ++announced; };

    // A full disk, as far as the settings can tell: the file's name is taken by something else.
    const auto file = b.folder / "settings.json";
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    // A file inside makes the directory non-empty, so a plain remove cannot clear it out of the
    // way.
    PrivateFile::write("", file / "inside");

    const DeviceIdentity phone{X25519::PrivateKey::generate()};
    // Confirming, appending and remembering a card all report failure and leave the list in memory
    // as it was: three entries, counting the legacy one from load, and no announcement.
    EXPECT_FALSE(devices.confirm(u"nowy0000001", QStringLiteral("iPad"), QStringLiteral("iPad")));
    EXPECT_FALSE(devices.append(device(QStringLiteral("trzeci00001"), false)));
    EXPECT_FALSE(devices.remember(DeviceCard(phone, DeviceKind::iphone, u"Telefon"), u"telefon0001"));
    EXPECT_EQ(devices.list().size(), 3U);
    EXPECT_FALSE(devices.find(u"nowy0000001")->confirmed);
    EXPECT_FALSE(devices.find(u"telefon0001")->card);
    EXPECT_EQ(announced, 0);

    // The owner's removal stands at once, and is written once the disk takes it again.
    EXPECT_FALSE(devices.remove(u"telefon0001"));
    // Unlike the changes above, a removal is not rolled back when saving fails: false here means
    // "not saved yet", and the device is gone from memory already.
    EXPECT_FALSE(devices.find(u"telefon0001"));
    EXPECT_TRUE(devices.unsaved());
    // The first retry meets the same obstacle, so the removal must stay marked as unsaved and a
    // further retry must follow.
    b.clock.advance(PairedDevices::retryEvery);
    EXPECT_TRUE(devices.unsaved());
    std::filesystem::remove_all(file);
    // The retry runs from the clock, with no new call on devices. It must succeed now that the
    // path is free.
    b.clock.advance(PairedDevices::retryEvery);
    EXPECT_FALSE(devices.unsaved());

    // A second Settings reads the file afresh, so the checks below see the disk and not the first
    // object's memory. The removed device is gone, and neither the refused confirmation nor the
    // refused third device slipped in with the late save.
    Settings reread{file};
    DeviceBook again{reread, b.keys, b.clock};
    const auto stored = again.load(false);
    ASSERT_EQ(stored.size(), 2U);
    EXPECT_EQ(stored[0].id, u"legacy");
    EXPECT_EQ(stored[1].id, u"nowy0000001");
    EXPECT_FALSE(stored[1].confirmed);
}
