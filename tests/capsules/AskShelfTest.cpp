/*
 * Exercises the shelf of requests that wait for the user, from arrival to expiry and storage.
 * merge decides whether an arrival hangs, replaces an older request of the same device, or is
 * turned away as stale or duplicate. Requests leave by take, expire, replacement or lack of room,
 * and their ids move to a bounded closed list that lets later copies be recognised. Times are
 * passed in, so no test depends on the real clock.
 */
#include "capsules/AskShelf.h"

#include "base/PrivateFile.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

using namespace plivok;

namespace {

using Case = AskShelf::Arrival::Case;

// A 22-character id ending in the given letters.
QString idOf(const char* tail)
{
    // Pads on the left to 22 characters: "a" becomes 21 times A and then a.
    const QString end = QString::fromLatin1(tail);
    return QString(22 - end.size(), u'A') + end;
}

// The device character fills all 32 bytes of the sender, so equal characters mean the same device.
// The note keeps a ttl of 300 whatever the deadline is; the tests steer expiry by the deadline.
HangingAsk hanging(const char* id, char device, double arrived = 0, double deadline = 300,
                   std::optional<double> sent = std::nullopt)
{
    HangingAsk ask;
    ask.note = AskNote{idOf(id), "Zdjęcie na Maca", AskWant::photo, 300, {}};
    ask.from = QByteArray(32, device);
    ask.asker = ParcelFrom::device(DeviceKind::iphone);
    ask.arrived = {arrived};
    ask.deadline = {deadline};
    if (sent)
        ask.sent = ReferenceTime{*sent};
    return ask;
}

std::vector<QString> idsOn(const AskShelf& shelf)
{
    std::vector<QString> ids;
    for (const auto& ask : shelf.asks)
        ids.push_back(ask.note.id);
    return ids;
}

} // namespace

TEST(AskShelf, KnowsWhatItHasSeen)
{
    AskShelf shelf;
    EXPECT_EQ(shelf.merge(hanging("a", 1), {10}).which, Case::hung);
    EXPECT_EQ(shelf.merge(hanging("a", 1), {11}).which, Case::duplicate);
    // A deadline equal to the present has already passed. The id is still remembered, which is why
    // the same id with a later deadline is a duplicate on the next line.
    EXPECT_EQ(shelf.merge(hanging("late", 2, 0, 50), {50}).which, Case::stale);
    EXPECT_EQ(shelf.merge(hanging("late", 2, 0, 900), {50}).which, Case::duplicate);
    EXPECT_EQ(idsOn(shelf), std::vector{idOf("a")});

    // Taken, expired, replaced and pushed out requests all come back as duplicates.
    EXPECT_TRUE(shelf.take(idOf("a")));
    shelf.merge(hanging("b", 3, 0, 100), {10});
    // Expiry includes the deadline itself, so b goes at exactly 100. After that d takes the place
    // of c, as both come from device 4.
    shelf.expire({100});
    shelf.merge(hanging("c", 4), {10});
    shelf.merge(hanging("d", 4), {10});
    // Device 9 has nothing on the shelf, so only the remembered ids can turn these away.
    for (const char* id : {"a", "b", "c"})
        EXPECT_EQ(shelf.merge(hanging(id, 9), {20}).which, Case::duplicate) << id;
    EXPECT_EQ(idsOn(shelf), std::vector{idOf("d")});
}

TEST(AskShelf, KeepsTheNewestRequestOfEachDevice)
{
    struct Row {
        std::optional<double> first, second;
        Case outcome;
        const char* kept;
    };
    // The second arrival loses only if it is known to have been sent earlier, as with 105 and then
    // 100. Equal times, or a missing time on either side, let it win.
    const Row rows[] = {
        {100, 105, Case::replaced, "second"},          {105, 100, Case::stale, "first"},
        {100, 100, Case::replaced, "second"},          {std::nullopt, 100, Case::replaced, "second"},
        {100, std::nullopt, Case::replaced, "second"},
    };
    for (const auto& [first, second, outcome, kept] : rows) {
        AskShelf shelf;
        // The requests on both sides show that a replacement takes over the old position instead
        // of going to the end.
        shelf.merge(hanging("other", 7), {0});
        shelf.merge(hanging("first", 1, 0, 300, first), {0});
        shelf.merge(hanging("after", 8), {0});
        const auto arrival = shelf.merge(hanging("second", 1, 0, 300, second), {1});
        EXPECT_EQ(arrival.which, outcome);
        EXPECT_EQ(idsOn(shelf), (std::vector{idOf("other"), idOf(kept), idOf("after")}));
        // Whichever request loses, its id is closed, so it cannot come back.
        if (outcome == Case::replaced) {
            EXPECT_EQ(arrival.replaced, hanging("first", 1, 0, 300, first));
            EXPECT_TRUE(shelf.isClosed(idOf("first")));
        } else {
            EXPECT_TRUE(shelf.isClosed(idOf("second")));
        }
    }
}

TEST(AskShelf, HoldsTwelveRequestsAndTwoHundredClosedIds)
{
    AskShelf shelf;
    // The thirteenth device still gets its request hung; the oldest one is pushed out and its id
    // is closed.
    for (int device = 1; device <= 13; ++device)
        EXPECT_EQ(shelf.merge(hanging(std::to_string(device).c_str(), char(device)), {0}).which, Case::hung);
    EXPECT_EQ(shelf.asks.size(), 12u);
    EXPECT_EQ(shelf.asks.front().note.id, idOf("2"));
    EXPECT_EQ(shelf.closed, std::vector{idOf("1")});

    // With id 1 already closed, 199 more fill the list to exactly 200.
    for (int i = 0; i < 199; ++i)
        shelf.close(idOf(("x" + std::to_string(i)).c_str()));
    EXPECT_EQ(shelf.closed.size(), 200u);
    // Closing a known id again adds nothing and pushes nothing out.
    shelf.close(idOf("x5"));
    EXPECT_EQ(shelf.closed.size(), 200u);
    EXPECT_EQ(shelf.closed.front(), idOf("1"));
    // The 201st id drops the oldest, 1, so x0 moves to the front.
    shelf.close(idOf("y"));
    EXPECT_EQ(shelf.closed.size(), 200u);
    EXPECT_EQ(shelf.closed.front(), idOf("x0"));
    EXPECT_EQ(shelf.closed.back(), idOf("y"));
}

TEST(AskShelf, LetsRequestsGoWhenTheirTimeComes)
{
    AskShelf shelf;
    // The deadlines are deliberately out of step with the order of arrival, so the two orders can
    // be told apart.
    shelf.merge(hanging("a", 1, 0, 200), {0});
    shelf.merge(hanging("b", 2, 0, 100), {0});
    shelf.merge(hanging("c", 3, 0, 300), {0});
    // The current request is the first on the shelf whose time has not come, not the one that ends
    // soonest.
    EXPECT_EQ(shelf.current({100})->note.id, idOf("a"));
    EXPECT_EQ(shelf.current({200})->note.id, idOf("c"));
    // Counts the live requests after the current one: three live at 99 give 2, a and c at 100 give
    // 1. With none alive it stays 0.
    EXPECT_EQ(shelf.waitingBehind({99}), 2u);
    EXPECT_EQ(shelf.waitingBehind({100}), 1u);
    EXPECT_EQ(shelf.waitingBehind({300}), 0u);
    EXPECT_EQ(shelf.current({300}), std::nullopt);
    // Looking at the shelf removes nothing: b's deadline of 100 is still reported after the
    // question about 300.
    EXPECT_EQ(shelf.nextDeadline(), ReferenceTime{100});

    // The expired requests come back in shelf order, a with 200 before b with 100.
    const auto gone = shelf.expire({200});
    ASSERT_EQ(gone.size(), 2u);
    EXPECT_EQ(gone[0].note.id, idOf("a"));
    EXPECT_EQ(gone[1].note.id, idOf("b"));
    EXPECT_EQ(shelf.closed, (std::vector{idOf("a"), idOf("b")}));
    EXPECT_EQ(idsOn(shelf), std::vector{idOf("c")});
    EXPECT_TRUE(shelf.expire({200}).empty());

    // Taking an unknown id must not close it, or a request that arrives later would be refused.
    EXPECT_EQ(shelf.take(idOf("zz")), std::nullopt);
    EXPECT_EQ(shelf.closed.size(), 2u);
    EXPECT_EQ(shelf.ask(idOf("c"))->deadline, ReferenceTime{300});
    EXPECT_TRUE(shelf.take(idOf("c")));
    EXPECT_EQ(shelf.nextDeadline(), std::nullopt);
}

TEST(HangingAsk, CountsDownItsTime)
{
    const HangingAsk ask = hanging("a", 1, 100, 400);
    // The window is 300 seconds, so 150 left at 250 makes 0.5. Before arrival the remaining time
    // may exceed the window, but the fraction stops at 1; after the deadline both stay at 0.
    const std::tuple<double, double, double> rows[] = {
        {50, 350, 1}, {100, 300, 1}, {250, 150, 0.5}, {400, 0, 0}, {500, 0, 0},
    };
    for (const auto& [now, remaining, fraction] : rows) {
        EXPECT_DOUBLE_EQ(ask.remaining({now}), remaining) << now;
        EXPECT_DOUBLE_EQ(ask.remainingFraction({now}), fraction) << now;
    }
    EXPECT_TRUE(ask.isExpired({400}));
    EXPECT_FALSE(ask.isExpired({399.9}));
    // A window of no length has nothing to divide by, so the fraction is 0 although 100 seconds
    // remain.
    EXPECT_EQ(hanging("a", 1, 100, 100).remainingFraction({0}), 0);
}

TEST(AskShelf, ReadsAndWritesItsFile)
{
    const auto file = test::freshFolder("shelf") / "deeper" / "polka.json";
    // As another device's coder writes it: standard base64 bytes, dates in seconds since 2001.
    const QByteArray written =
        R"({"asks":[{"note":{"id":"AAAAAAAAAAAAAAAAAAAAAa","text":"Film na Maca","want":"video",)"
        R"("ttl":120,"seconds":15},"from":"AQID+/8=","asker":{"device":{"kind":"iphone"}},)"
        R"("arrived":760000000.25,"sent":759999990.5,"deadline":760000120.25,"delivery":"d1"},)"
        R"({"note":{"id":"AAAAAAAAAAAAAAAAAAAAAb","text":"a","want":"hologram","ttl":300},)"
        R"("from":"AA==","asker":{"person":{"name":"Ola"}},"arrived":1,"deadline":2}],)"
        R"("closed":["AAAAAAAAAAAAAAAAAAAAAc"]})";
    PrivateFile::write(written, file);
    const AskShelf shelf = AskShelf::load(file);
    ASSERT_EQ(shelf.asks.size(), 2u);
    const HangingAsk& first = shelf.asks[0];
    EXPECT_EQ(first.note, (AskNote{idOf("a"), "Film na Maca", AskWant::video, 120, 15}));
    EXPECT_EQ(first.from, QByteArray("\x01\x02\x03\xfb\xff"));
    EXPECT_EQ(first.asker, ParcelFrom::device(DeviceKind::iphone));
    EXPECT_EQ(first.arrived, ReferenceTime{760000000.25});
    EXPECT_EQ(first.sent, ReferenceTime{759999990.5});
    EXPECT_EQ(first.delivery, "d1");
    EXPECT_EQ(shelf.asks[1].note.want, AskWant::any);
    EXPECT_EQ(shelf.asks[1].asker, ParcelFrom::person("Ola"));
    EXPECT_EQ(shelf.closed, std::vector{idOf("c")});

    shelf.save(file);
    EXPECT_EQ(AskShelf::load(file), shelf);
    // Equality after reloading would also hold with another spelling, so the stored text is
    // checked too: the slash must stay unescaped.
    EXPECT_TRUE(PrivateFile::read(file)->contains(R"("from":"AQID+/8=")"));

    // Loading is all or nothing. One request without a deadline gives an empty shelf, the same
    // result as for a missing file.
    const std::pair<const char*, QByteArray> damaged[] = {
        {"no closed list", R"({"asks":[]})"},
        {"no deadline", R"({"asks":[{"note":{"id":"x","text":"a","want":"any","ttl":1},"from":"AA==",)"
                        R"("asker":{"link":{}},"arrived":1}],"closed":[]})"},
        {"not JSON", "{"},
    };
    for (const auto& [what, bytes] : damaged) {
        PrivateFile::write(bytes, file);
        EXPECT_EQ(AskShelf::load(file), AskShelf{}) << what;
    }
    EXPECT_EQ(AskShelf::load(file.parent_path() / "missing.json"), AskShelf{});
}
