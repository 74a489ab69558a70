/*
 * Drives the placing step of a Station directly with hand-made parcels and looks at what comes
 * out: the clipboard, the inbox, the notices and the files in Downloads. The fixture builds each
 * parcel from real files with a chosen sending time and age, and records every notice the Station
 * gives. The capsule keeper and the phone's requests are plugged in only by the test that needs
 * them, so the others run with neither.
 */
#include "base/PrivateFile.h"
#include "tests/app/hub/StationHarness.h"

using namespace plivok;
using namespace plivok::test;

namespace {

class KeptCapsules final : public CapsuleKeeper {
public:
    // Only the overload for whole parcels records anything; this one accepts the item and leaves
    // `kept` as it was.
    bool keep(const ReceivedItem&, const CapsuleTerm&) override { return true; }
    void keep(const ReceivedParcel& parcel) override { kept.push_back(parcel.share); }
    PlivResponse answer(const std::optional<CapsuleCommand>&) override { return {}; }
    std::vector<QString> kept;
};

// This computer asked the phone for something; a parcel that refuses it lands nothing.
class AskedPhone final : public PhoneRequests {
public:
    std::vector<ReceivedParcel::Item> take(const ReceivedParcel& parcel) override
    {
        // An empty list stands for the refusal; a parcel with any other share passes with its
        // items unchanged.
        if (parcel.share == u"odmowa")
            return {};
        return parcel.items;
    }
    void markAnswered() override {}
};

// The placing step of a Station that is never started: nothing here touches the network.
struct Placing : Grounds {
    // The clipboard, the keeper and the phone are declared before the Station, which is handed
    // pointers to them, so they are destroyed after it.
    RecordingClipboard clipboard;
    KeptCapsules capsules;
    AskedPhone phone;
    Station station{parts({.clipboard = &clipboard})};
    std::vector<Station::Notice> notices;

    Placing() : Grounds("placing")
    {
        station.onParcel = [this](const Station::Notice& notice) { notices.push_back(notice); };
    }

    // Two files are made per parcel. `sentAgo` and `age` are in seconds and independent, so a
    // parcel can be sent recently yet carry a long age, or the other way round.
    ReceivedParcel parcel(const QString& share, double sentAgo, double age, bool capsule = false)
    {
        ReceivedParcel made;
        made.share = share;
        made.age = age;
        // A negative `sentAgo` leaves `sent` unset, which is how the case with no time of sending
        // is made; 121 gives a time 121 seconds before the clock's present.
        if (sentAgo >= 0)
            made.sent = UnixTime{UnixTime::from(clock.now()).seconds - sentAgo};
        if (capsule)
            made.capsule = CapsuleTerm::make(QStringLiteral("c"), std::nullopt, true, 0, 1);
        for (const char* name : {"a.jpg", "b.jpg"}) {
            // Each file holds the name of its share, while the file names repeat from parcel to
            // parcel, so later arrivals collide with earlier ones in Downloads.
            const auto file = test::freshFolder("relay") / name;
            PrivateFile::write(share.toUtf8(), file);
            made.items.push_back({file, QString::fromLatin1(name), ItemKind::photo, 1});
        }
        return made;
    }
};

} // namespace

TEST(Placing, OnlyAFreshParcelFromTheOwnersDeviceReachesTheClipboard)
{
    Placing p;
    const auto phone = ParcelFrom::device(DeviceKind::iphone);
    // Each refused case departs from the first in one respect: the time since sending, the age, a
    // missing time, or the sender. A failure therefore points at the condition that broke.
    const std::tuple<const char*, ReceivedParcel, ParcelFrom, bool> cases[] = {
        {"own device, just sent", p.parcel(u"swieza"_qs, 5, 5), phone, true},
        {"own device, sent 121 s ago", p.parcel(u"wyslana"_qs, 121, 5), phone, false},
        {"own device, 121 s on the relay", p.parcel(u"lezala"_qs, 5, 121), phone, false},
        {"own device, no time of sending", p.parcel(u"bezczasu"_qs, -1, 5), phone, false},
        {"a person, just sent", p.parcel(u"osoba"_qs, 5, 5), ParcelFrom::person(u"Ola"_qs), false},
    };
    for (const auto& [what, parcel, from, copied] : cases) {
        // Emptied before each case, so the count below belongs to this parcel alone and not to the
        // copied one before it.
        p.clipboard.entries.clear();
        test::run(p.station.place(parcel, from, QStringLiteral("Z iPhone'a"), std::nullopt));
        EXPECT_EQ(p.clipboard.entries.size(), copied ? 2U : 0U) << what;
        ASSERT_FALSE(p.notices.empty()) << what;
        EXPECT_EQ(p.notices.back().count, 2) << what;
        EXPECT_EQ(p.notices.back().inClipboard, copied) << what;
        EXPECT_EQ(p.notices.back().sender, u"Z iPhone'a") << what;
    }
    // Five parcels of two files: those kept off the clipboard still land in the inbox.
    EXPECT_EQ(p.station.inbox().size(), 10U);
    // All five parcels bring an `a.jpg`. The first keeps its name and the later ones are numbered
    // from 2, so the fifth becomes `a 5.jpg`.
    EXPECT_TRUE(fs::exists(p.root / "Downloads" / "a 5.jpg"));
}

TEST(Placing, AParcelOfManyFilesIsCopiedOnceWholeAndWritesNoSettingsAgain)
{
    Placing p;
    const auto phone = ParcelFrom::device(DeviceKind::iphone);
    const auto many = [&](const QString& share) {
        // Only the share, time and age of the made parcel are kept; its two files are swapped for
        // 300 in one folder.
        auto made = p.parcel(share, 1, 1);
        made.items.clear();
        const auto folder = test::freshFolder("relay");
        for (int i = 0; i < 300; ++i) {
            const auto name = QStringLiteral("f%1.jpg").arg(i);
            PrivateFile::write(name.toUtf8(), folder / name.toStdString());
            made.items.push_back({folder / name.toStdString(), name, ItemKind::photo, 1});
        }
        return made;
    };
    test::run(p.station.place(many(u"pierwsza"_qs), phone, QStringLiteral("Z iPhone'a"), std::nullopt));
    EXPECT_EQ(p.clipboard.writes, 2); // its first file at once, then the whole parcel, not once per file
    ASSERT_EQ(p.clipboard.entries.size(), 300U);
    EXPECT_EQ(p.clipboard.entries.back().name, u"f299.jpg");
    std::vector<QUuid> copied;
    for (const auto& entry : p.clipboard.entries)
        copied.push_back(entry.id);
    // The Station must report the same ids in the same order as the clipboard holds them.
    EXPECT_EQ(p.station.inClipboard(), copied);
    EXPECT_EQ(p.notices.back().count, 300);
    // The inbox stops at its capacity although the clipboard and the notice cover all 300 files.
    EXPECT_EQ(p.station.inbox().size(), Inbox::capacity);

    // The settings already say what every arrival would set: the file is not written again.
    const auto written = fs::last_write_time(p.root / "settings.json");
    // Time and contents are both compared, since a rewrite with identical contents would show only
    // in the time.
    const auto settingsBefore = PrivateFile::read(p.root / "settings.json");
    test::run(p.station.place(many(u"druga"_qs), phone, QStringLiteral("Z iPhone'a"), std::nullopt));
    EXPECT_EQ(p.clipboard.writes, 4);
    // The first parcel already took `f0.jpg` in Downloads, so the entry carries the name the file
    // was given there, not the one it was sent with.
    EXPECT_EQ(p.clipboard.entries.front().name, u"f0 2.jpg");
    EXPECT_EQ(fs::last_write_time(p.root / "settings.json"), written);
    EXPECT_EQ(PrivateFile::read(p.root / "settings.json"), settingsBefore);
}

TEST(Placing, CapsulesAndAnswersGoWhereTheyBelong)
{
    Placing p;
    const auto phone = ParcelFrom::device(DeviceKind::iphone);
    EXPECT_ANY_THROW(test::run(p.station.place(p.parcel(u"zawczesnie"_qs, 5, 5, true), phone, u""_qs, std::nullopt)))
        << "without a keeper the capsule stays on the relay";

    p.station.setCapsules(&p.capsules);
    p.station.setPhoneRequests(&p.phone);
    test::run(p.station.place(p.parcel(u"kapsula"_qs, 5, 5, true), phone, u""_qs, std::nullopt));
    EXPECT_EQ(p.capsules.kept, std::vector{u"kapsula"_qs});
    // Also covers the capsule refused above: neither it nor the kept one may leave an arrival
    // behind.
    EXPECT_TRUE(p.station.inbox().empty());

    // Only the owner's devices may hold a parcel back; anyone else's lands at once.
    test::run(
        p.station.place(p.parcel(u"od-osoby"_qs, 5, 5, true), ParcelFrom::person(u"Ola"_qs), u""_qs, std::nullopt));
    // The keeper is set and the parcel carries a capsule term, yet both of its files land because
    // the sender is a person.
    EXPECT_EQ(p.station.inbox().size(), 2U);

    // The count is taken first because the person's parcel may already have given a notice; the
    // refused one must add neither a notice nor an arrival to the two above.
    const auto before = p.notices.size();
    test::run(p.station.place(p.parcel(u"odmowa"_qs, 5, 5), phone, u""_qs, std::nullopt));
    EXPECT_EQ(p.station.inbox().size(), 2U);
    EXPECT_EQ(p.notices.size(), before);
}
