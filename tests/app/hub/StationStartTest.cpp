/*
 * Checks what a Station takes over from its settings and folders when it is made, and how it copes
 * when its listener cannot start or a setting cannot be saved. The tests fill the settings or the
 * disk first and make the Station afterwards, which is why Desk keeps the two steps apart. Retries
 * run on manual time: a test moves the clock, lets the event loop turn and looks at the status.
 * The log test needs no Station and feeds transfer figures straight to the static logging call.
 */
#include "app/hub/Station.h"
#include "base/Log.h"
#include "base/PrivateFile.h"
#include "platform/MemorySecretStore.h"
#include "platform/MemorySharedStore.h"
#include "platform/Settings.h"
#include "tests/app/hub/DesktopFakes.h"
#include "tests/app/hub/StationParts.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace plivok;
using namespace std::chrono_literals;

namespace {

// A Station on manual time whose settings are filled before it is made.
struct Desk : test::Grounds {
    Desk() : Grounds("desk") {}
    // Real time for the link, while the inherited `clock` stays manual, so stepping through the
    // retry waits does not move the link's time.
    SystemClock linkClock;
    std::unique_ptr<Station> station;

    void make() { station = std::make_unique<Station>(parts(linkClock)); }
};

} // namespace

// One identifier of 11 characters is kept; the others each break one rule: 10 characters, 12
// characters, a `+`, a `/`. Letters, digits, `-` and `_` pass.
TEST(Station, KeepsAWellFormedIdentifierAndReplacesAnyOther)
{
    const std::pair<const char*, bool> cases[] = {
        {"Ab0_-Ab0_-x", true},  {"Ab0_-Ab0_-", false},  {"Ab0_-Ab0_-xy", false},
        {"Ab0_+Ab0_-x", false}, {"Ab0_/Ab0_-x", false},
    };
    for (const auto& [stored, kept] : cases) {
        Desk d;
        d.settings.setText(u"macID", QString::fromLatin1(stored));
        d.make();
        // For a malformed value this demands a different identifier, not merely a valid one.
        EXPECT_EQ(d.station->macID() == QLatin1String(stored), kept) << stored;
        EXPECT_EQ(d.station->macID().size(), 11) << stored;
        // A replacement is written back to the settings, so the next start finds it well formed
        // and keeps it.
        EXPECT_EQ(d.settings.text(u"macID"), d.station->macID()) << stored;
    }
}

TEST(Station, ReadsTheMenuTabAndTheClipboardSwitch)
{
    struct Row {
        std::optional<QString> tab;
        std::optional<bool> copies;
        Station::Tab wantTab;
        bool wantCopies;
    };
    // The third row shows that the name is matched by case: `Sessions` is unknown and falls back
    // to `sent`, just like a missing value. A missing switch counts as on.
    const Row rows[] = {
        {QStringLiteral("sessions"), false, Station::Tab::sessions, false},
        {QStringLiteral("sent"), true, Station::Tab::sent, true},
        {QStringLiteral("Sessions"), std::nullopt, Station::Tab::sent, true},
        {std::nullopt, std::nullopt, Station::Tab::sent, true},
    };
    for (const auto& row : rows) {
        Desk d;
        // An absent value leaves the key out altogether, which is not the same case as storing an
        // empty or false one.
        if (row.tab)
            d.settings.setText(u"tab", *row.tab);
        if (row.copies)
            d.settings.setBoolean(u"copiesOnArrival", *row.copies);
        d.make();
        EXPECT_EQ(d.station->tab(), row.wantTab) << row.tab.value_or(u"-"_qs).toStdString();
        EXPECT_EQ(d.station->copiesOnArrival(), row.wantCopies);
    }

    // The tab is written on every assignment, and observers hear only of a change.
    Desk d;
    d.make();
    int heard = 0;
    const auto heard_ = d.station->changed.listen([&] { ++heard; });
    // The tab is `sent` already, so setting it again is no change. With the key removed first,
    // finding it afterwards proves that setTab wrote it.
    d.settings.remove(u"tab");
    d.station->setTab(Station::Tab::sent);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(d.settings.text(u"tab"), u"sent");
    d.station->setTab(Station::Tab::sessions);
    EXPECT_EQ(heard, 1);
}

TEST(Station, AListenerThatCannotStartIsTriedAgainWithGrowingWaits)
{
    Desk d;
    PrivateFile::write("no folder here", d.root / "cache"); // the staging folder cannot be made
    d.make();
    // The watcher counts only a move into `starting` from another status. As `last` begins at
    // `starting`, the first start would go unseen, so it is counted here in advance.
    int starts = 1;
    Station::Status last = Station::Status::starting;
    const auto watch = d.station->changed.listen([&] {
        if (d.station->status() == Station::Status::starting && last != Station::Status::starting)
            ++starts;
        last = d.station->status();
    });
    d.station->start(false);
    ASSERT_TRUE(test::waitFor([&] { return d.station->status() == Station::Status::failed; }));
    EXPECT_EQ(d.station->statusText(), u"Nie mogę nasłuchiwać w sieci lokalnej.");

    // Expects a Station that has just failed and is waiting to try again. For 2 s it moves the
    // clock by 1.999 s and sees no start, then by 1 ms and sees exactly one. It returns only after
    // that try has failed too, so the next call begins from the same state.
    const auto waitsFor = [&](std::chrono::seconds wait) {
        const int before = starts;
        d.clock.advance(wait - 1ms);
        // Gives a retry that came too early its chance to run; without this turn of the loop the
        // check below could pass merely because nothing had been processed.
        QCoreApplication::processEvents();
        EXPECT_EQ(starts, before) << wait.count() << " s";
        d.clock.advance(1ms);
        EXPECT_TRUE(test::waitFor([&] { return starts == before + 1 && last == Station::Status::failed; }))
            << wait.count() << " s";
    };
    // The second 30 s shows that the waits stop growing there.
    for (const auto wait : {2s, 5s, 15s, 30s, 30s})
        waitsFor(wait);

    // Once a listener is up, the next failure waits the shortest time again.
    std::filesystem::remove(d.root / "cache");
    // The wait after the last failed try is 30 s again, and with the blocking file gone this try
    // succeeds.
    d.clock.advance(30s);
    ASSERT_TRUE(test::waitFor([&] { return d.station->status() == Station::Status::listening; }));
    std::filesystem::remove_all(d.root / "cache");
    PrivateFile::write("no folder here", d.root / "cache");
    // Starts the listening Station anew over the blocked folder, which forces a failure without
    // waiting for one.
    d.station->start(false);
    ASSERT_TRUE(test::waitFor([&] { return d.station->status() == Station::Status::failed; }));
    waitsFor(2s);
}

TEST(Station, OneLineForEveryFinishedTransfer)
{
    std::vector<QString> lines;
    // Lines of other categories are passed over, so the comparison at the end sees the transfer
    // lines alone.
    Log::Capture capture([&](Log::Level, QStringView category, QStringView message) {
        if (category == u"rzut")
            lines.push_back(message.toString());
    });
    TransferStats refused;
    TransferStats thrown;
    thrown.accepted = true;
    thrown.items = 3;
    thrown.bytes = 3'000'000;
    thrown.seconds = 2;
    thrown.interface = QStringLiteral("wlan0");
    thrown.cipherSuite = 0xCCAC;
    TransferStats held = thrown;
    held.heldSeconds = 0.25;
    TransferStats empty = thrown;
    empty.items = 0;
    for (const auto& stats : {refused, thrown, held, empty})
        Station::logTransfer(stats);
    // Four transfers give three lines, as `empty` was accepted but holds no items. A megabyte is
    // 1,000,000 bytes here: 3,000,000 bytes in 2 s read as 3.0 MB and 1.5 MB/s. With heldSeconds
    // set, the line gives the 0.250 s after the release in place of the item count and the rate.
    const std::vector<QString> expected = {
        QStringLiteral("odrzucone: szyfr brak, interfejs ?"),
        QStringLiteral("rzut: 3 rzeczy, 3.0 MB w 2.00 s = 1.5 MB/s, interfejs wlan0, szyfr 0xCCAC"),
        QStringLiteral("rzut z wyprzedzeniem: 3.0 MB, po zwolnieniu 0.250 s, interfejs wlan0, szyfr 0xCCAC"),
    };
    EXPECT_EQ(lines, expected);
}

// A copy or a save cut short by a kill leaves its hidden temporary file behind; the next start removes
// exactly those, and nothing that merely looks like them.
TEST(Station, ClearsWhatAnInterruptedCopyOrSaveLeftBehind)
{
    Desk d;
    const auto downloads = d.root / "Downloads";
    const auto data = d.root / "data";
    // A swept name has a leading dot, an optional file name, an upper-case UUID and `.part`. The
    // near misses lack the UUID or the dot, use lower case, end in `.partial` or have 11 digits in
    // the last group. `projekt` holds a fully matching name that stays, so the sweep does not go
    // into every subfolder.
    const std::pair<std::filesystem::path, bool> cases[] = {
        {downloads / ".film.mov.0F8FAD5B-D9CB-469F-A165-70867728950E.part", true},
        {downloads / "Plivok" / ".plan.pdf.7C9E6679-7425-40DE-944B-E07FC1F90AE7.part", true},
        {downloads / ".9B2D1F3C-4A5E-4F60-8172-93A4B5C6D7E8.part", true},
        {data / ".inbox.json.16FD2706-8BAF-433B-82EB-8C7FADA847DA.part", true},
        {data / "Odebrane" / ".x.jpg.16FD2706-8BAF-433B-82EB-8C7FADA847DA.part", true},
        {downloads / "film.mov", false},
        {downloads / ".film.mov.part", false},
        {downloads / "film.mov.0F8FAD5B-D9CB-469F-A165-70867728950E.part", false},
        {downloads / ".film.mov.0f8fad5b-d9cb-469f-a165-70867728950e.part", false},
        {downloads / ".film.mov.0F8FAD5B-D9CB-469F-A165-70867728950E.partial", false},
        {downloads / ".film.mov.0F8FAD5B-D9CB-469F-A165-70867728950.part", false},
        {downloads / "projekt" / ".a.0F8FAD5B-D9CB-469F-A165-70867728950E.part", false},
        {data / "people.json", false},
    };
    for (const auto& [path, swept] : cases)
        PrivateFile::write("x", path);
    // The name matches but it is a folder, and only files may be swept.
    std::filesystem::create_directories(downloads / ".d.0F8FAD5B-D9CB-469F-A165-70867728950E.part");
    // Making the Station is enough to sweep; `start` is not called.
    d.make();
    for (const auto& [path, swept] : cases)
        EXPECT_EQ(std::filesystem::exists(path), !swept) << path;
    EXPECT_TRUE(std::filesystem::is_directory(downloads / ".d.0F8FAD5B-D9CB-469F-A165-70867728950E.part"));
}

TEST(Station, ASwitchThatCannotBeSavedHoldsForThisRunAndTheOwnerIsToldOnce)
{
    test::Grounds g("switches");
    test::FakeConfirmations confirmations;
    Station station(g.parts({.confirmations = &confirmations}));
    // Something that is no file takes the settings file's name, so that no write can replace it.
    const auto file = g.root / "settings.json";
    // Puts a folder where the settings file was. The file inside keeps it from being empty, so it
    // cannot be replaced or removed as an empty one could. It works again later, once a successful
    // save has put a plain file back.
    const auto block = [&] {
        std::filesystem::remove(file);
        std::filesystem::create_directory(file);
        PrivateFile::write("", file / "inside");
    };
    block();

    station.setCopiesOnArrival(false);
    station.setTab(Station::Tab::sessions);
    // Both values hold in memory although neither reached the disk.
    EXPECT_FALSE(station.copiesOnArrival());
    EXPECT_EQ(station.tab(), Station::Tab::sessions);
    ASSERT_EQ(confirmations.told.size(), 1U); // the second failure in a row says nothing new
    EXPECT_EQ(confirmations.told[0].first, u"Nie zapisano ustawienia");
    EXPECT_TRUE(confirmations.told[0].second.contains(QString::fromStdString(file.string())));

    // Once the file takes writes again, a later failure is told again.
    std::filesystem::remove_all(file);
    station.setTab(Station::Tab::sent);
    EXPECT_EQ(g.settings.text(u"tab"), u"sent");
    block();
    // The successful save in between ended the run of failures, so this one is told and the count
    // goes from 1 to 2.
    station.setCopiesOnArrival(true);
    EXPECT_EQ(confirmations.told.size(), 2U);
}
