/*
 * Drives HeldThrow, which sends an item's content ahead and has it land once it is released. The
 * fixture tests use a real PlivListener and look at what reaches the recorder and the download
 * folder. The plain tests use a bare MacPair to compare the exact bytes, or to play a Mac that
 * answers early or merely reads. The error type carries meaning throughout: HeldThrowError says
 * that the item cannot have landed, while PlivError and WireError are passed on unchanged once all
 * content is out.
 */
#include "LinkTestSupport.h"
#include "MacPair.h"

#include "base/Strings.h"
#include "kit/link/HeldThrow.h"
#include "kit/link/HeldWire.h"
#include "kit/link/PlivError.h"
#include "kit/link/Uplink.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace plivok;
using namespace plivok::test;
using namespace std::chrono_literals;
using Case = HeldThrow::Phase::Case;

namespace {

// The values repeat every 251 bytes, which does not divide the 262,144-byte piece, so pieces that
// were swapped or sent twice would change the content.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 13 % 251);
    return bytes;
}

// A file that cannot be opened reads as empty, so a comparison with non-empty bytes also proves
// that the file exists.
QByteArray contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return QByteArray::fromStdString({std::istreambuf_iterator<char>(in), {}});
}

OutgoingItem photo(QByteArray bytes)
{
    // Read before the move below, after which the size of `bytes` can no longer be relied on.
    const auto size = std::uint64_t(bytes.size());
    return OutgoingItem{ItemHeader{QStringLiteral("photo.jpg"), ItemKind::photo, size, std::nullopt, std::nullopt},
                        std::move(bytes)};
}

// Returns the text of a HeldThrowError, or nothing if `act` went through. Other errors are not
// caught here, so a PlivError or WireError in its place fails the test.
std::optional<QString> notDelivered(const std::function<void()>& act)
{
    try {
        act();
    } catch (const HeldThrowError& error) {
        return error.text();
    }
    return std::nullopt;
}

class Holding : public ::testing::Test {
protected:
    // Has to run before dial(), because the port in `mac` is 0 until the listener has started. An
    // empty `onCapsule` leaves the listener without a capsule keeper.
    void start(PlivListener::OnCapsule onCapsule)
    {
        auto setup = recordingSetup(recorder, {phoneKey}, root / "staging", downloads);
        setup.onCapsule = std::move(onCapsule);
        listener = std::make_unique<PlivListener>(std::move(setup), listenerClock);
        mac.port = run(listener->start());
    }
    // Each throw needs a connection of its own, since one that was already taken makes the throw
    // fail.
    std::shared_ptr<MacConnection> dial()
    {
        return run(Uplink::dial(mac, phoneKey, std::nullopt, Duration::zero(), Uplink::dialTimeout, clock));
    }

    std::filesystem::path root = freshFolder("holding");
    std::filesystem::path downloads = root / "downloads";
    SystemClock listenerClock;
    SystemClock clock;
    Recorder recorder;
    DeviceKey phoneKey = DeviceKey::device(QStringLiteral("AbCdEfGhIj_"), key32('p'));
    // Declared after the recorder and the clock it uses, so that it is destroyed before them.
    std::unique_ptr<PlivListener> listener;
    Uplink::Endpoint mac{QStringLiteral("127.0.0.1"), 0};
};

} // namespace

TEST_F(Holding, LandsOnReleaseOrStaysAsACapsule)
{
    start([this](ReceivedItem item, CapsuleTerm term) {
        std::lock_guard hold{recorder.lock};
        recorder.capsules.emplace_back(std::move(item), std::move(term));
        return true;
    });
    const QByteArray bytes = pattern(600'000);

    std::vector<double> sent, progress;
    HeldThrow plain{photo(bytes), dial(), [&](double fraction) { sent.push_back(fraction); }};
    // In this phase all content is out and only the release is missing, so the reports made by
    // release() start at the full fraction.
    ASSERT_TRUE(waitFor([&] { return plain.phase() == HeldThrow::Phase{Case::waiting}; }));
    run(plain.release([&](double fraction) { progress.push_back(fraction); }));
    EXPECT_EQ(plain.phase(), HeldThrow::Phase{Case::delivered});
    EXPECT_EQ(progress, (std::vector<double>{1, 1}));
    ASSERT_EQ(sent.size(), 3u); // two pieces short of all, then all
    // The 600,000 bytes go out as 262,144, 262,144 and 75,712, so the first report is about 0.437.
    EXPECT_DOUBLE_EQ(sent[0], 262'144.0 / 600'000);
    EXPECT_EQ(sent.back(), 1);
    ASSERT_TRUE(waitFor([&] { return recorder.copy(&Recorder::items).size() == 1; }));
    EXPECT_EQ(contents(downloads / "photo.jpg"), bytes);

    const auto term = CapsuleTerm::make(QStringLiteral("kapsula1"), std::nullopt, true, 0, 1);
    HeldThrow kept{photo(bytes), dial(), {}};
    // Released without waiting for the content, so the term may go out between two pieces.
    run(kept.release(term));
    ASSERT_TRUE(waitFor([&] { return recorder.copy(&Recorder::capsules).size() == 1; }));
    EXPECT_EQ(recorder.copy(&Recorder::capsules).front().second, term);
    // A capsule goes to onCapsule and not to onReceive, so the count is still that of the plain
    // throw.
    EXPECT_EQ(recorder.copy(&Recorder::items).size(), 1u);
}

TEST_F(Holding, ACancelledOrRefusedThrowLandsNothing)
{
    start({}); // no capsule keeper: a capsule is refused
    HeldThrow cancelled{photo(pattern(1000)), dial(), {}};
    // Cancelling from this phase gives the plain text "Anulowane"; a cancel between pieces gives a
    // longer one, which a later test covers.
    ASSERT_TRUE(waitFor([&] { return cancelled.phase() == HeldThrow::Phase{Case::waiting}; }));
    cancelled.cancel();
    EXPECT_EQ(notDelivered([&] { run(cancelled.wait()); }), tx("Anulowane"));
    EXPECT_EQ(cancelled.phase(), HeldThrow::Phase{Case::failed});

    // All of it was out and released, so the Mac's refusal is told as it is.
    HeldThrow refused{photo(pattern(1000)), dial(), {}};
    try {
        run(refused.release(CapsuleTerm::make(QStringLiteral("k"), std::nullopt, true, 0, 1)));
        FAIL() << "a refused capsule landed";
    } catch (const PlivError& error) {
        EXPECT_EQ(error.which(), PlivError::Case::rejected);
    }
    // One session for each throw has to be over before an empty staging folder says anything about
    // what they left.
    ASSERT_TRUE(waitFor([&] { return recorder.statsCount() == 2; }));
    EXPECT_TRUE(recorder.copy(&Recorder::items).empty());
    EXPECT_TRUE(filesBelow(root / "staging").empty());
}

TEST(HeldThrow, AReleaseGoesOutAtTheNextPieceAndTheItemLandsOnTheAnswer)
{
    SystemClock clock;
    auto pair = MacPair::make(clock);
    const QByteArray bytes = pattern(3 * HeldThrow::chunk);
    // photo() sets no batch position, so the throw itself has to add this one: item 0 of 1, with
    // the item's size as the total.
    ItemHeader own{QStringLiteral("photo.jpg"), ItemKind::photo, std::uint64_t(bytes.size()), std::nullopt,
                   BatchPosition{0, 1, std::uint64_t(bytes.size())}};
    // The order on the wire is the hold header, the item's own header, the first piece, the
    // release byte 0x02, then the other two pieces. The release overtakes content that has not
    // been sent yet, but does not split a piece.
    const QByteArray expected = Wire::header(ItemHeader{QString(), ItemKind::hold, 0, std::nullopt, std::nullopt})
                                + Wire::header(own) + HeldWire::chunkFrame(bytes.first(HeldThrow::chunk)) + "\x02"
                                + HeldWire::chunkFrame(bytes.sliced(HeldThrow::chunk, HeldThrow::chunk))
                                + HeldWire::chunkFrame(bytes.sliced(2 * HeldThrow::chunk));

    // The Mac takes the item and goes at once, before the phone's close can reach it: still delivered.
    QByteArray seen;
    Scope mac;
    // The lambda captures nothing on purpose: a coroutine reaches its captures through the lambda
    // object, which is gone after this statement, whereas parameters are kept in the coroutine's
    // frame.
    mac.spawn([](MacPair& pair, qsizetype count, QByteArray& seen) -> Task<void> {
        seen = *co_await pair.mac->receive(count, false);
        pair.mac->post(QByteArray(1, Wire::ack));
        pair.mac.reset();
    }(pair, expected.size(), seen));

    Scope phone;
    // Declared apart from its creation because the callback has to reach the very object it is
    // handed to.
    std::unique_ptr<HeldThrow> held;
    // release() runs until the Mac has answered, so the running() check keeps the reports for the
    // second and third piece from starting another release.
    held = std::make_unique<HeldThrow>(photo(bytes), pair.phone, [&](double) {
        if (!phone.running())
            phone.spawn(held->release());
    });
    run(held->wait());
    EXPECT_EQ(held->phase(), HeldThrow::Phase{Case::delivered});
    EXPECT_EQ(seen, expected);
}

TEST(HeldThrow, FailsWithoutSendingWhenItCannotHaveLanded)
{
    SystemClock clock;
    const auto folder = freshFolder("held");
    {
        // An answer before the release is the Mac giving the item up.
        auto pair = MacPair::make(clock);
        pair.mac->post(QByteArray(1, Wire::ack));
        std::vector<double> sent;
        HeldThrow empty{photo({}), pair.phone, [&](double fraction) { sent.push_back(fraction); }};
        // With no content to send, the single report of 1 is already made when the constructor
        // returns.
        EXPECT_EQ(sent, std::vector<double>{1});
        EXPECT_EQ(notDelivered([&] { run(empty.wait()); }), tx("Komputer porzucił rzecz"));
    }
    {
        auto pair = MacPair::make(clock);
        // Claims the connection first, so the throw finds it in use and must not write a byte to
        // it.
        ASSERT_TRUE(pair.phone->take());
        HeldThrow late{photo(pattern(10)), pair.phone, {}};
        EXPECT_EQ(notDelivered([&] { run(late.release()); }), tx("Połączenie już użyte"));
        EXPECT_EQ(run(pair.readAll()), QByteArray());
    }
    {
        auto pair = MacPair::make(clock);
        const auto file = folder / "shrinks.jpg";
        std::ofstream(file, std::ios::binary) << std::string(1000, 'x');
        const auto item = OutgoingItem::file(file, std::nullopt, ItemKind::photo);
        // The item noted a size of 1000 when it was made, so the content now ends 990 bytes short
        // of what its header promises.
        std::filesystem::resize_file(file, 10);
        Scope mac;
        mac.spawn([](MacPair& pair) -> Task<void> { (void)co_await pair.readAll(); }(pair));
        HeldThrow shrunk{item, pair.phone, {}};
        EXPECT_EQ(notDelivered([&] { run(shrunk.release()); }), QStringLiteral("source changed"));
    }
}

TEST(HeldThrow, EndsUndeliveredWhenItCannotGoOn)
{
    SystemClock clock;
    // The 5000-character id alone is past the 4096 bytes that a term may take up, so framing it
    // throws.
    const auto oversized = CapsuleTerm::make(QString(5000, 'k'), std::nullopt, true, 0, 1);
    const QString framingFault = QString::fromUtf8(WireError(WireError::Case::malformedMessage).what());
    const struct {
        const char* what;
        // Done once, from the first report of content sent while more is due.
        std::function<void(HeldThrow&, Scope&)> midway;
        QString expected;
    } cases[] = {
        {"cancelled between pieces", [](HeldThrow& held, Scope&) { held.cancel(); },
         tx("Anulowane albo komputer porzucił rzecz")},
        // The term's framing fails before all content is out, so the item cannot have landed.
        {"a term over its limit", [&](HeldThrow& held, Scope& owner) { owner.spawn(held.release(oversized)); },
         framingFault},
    };
    for (const auto& row : cases) {
        auto pair = MacPair::make(clock);
        Scope mac;
        mac.spawn([](MacPair& pair) -> Task<void> { (void)co_await pair.readAll(); }(pair));
        // The progress callback is an ordinary function and cannot await release(), so that task
        // runs in this scope.
        Scope owner;
        std::unique_ptr<HeldThrow> held;
        bool acted = false;
        held = std::make_unique<HeldThrow>(photo(pattern(3 * HeldThrow::chunk)), pair.phone, [&](double fraction) {
            // With three pieces the reports are 1/3, 2/3 and 1, and the action happens at 1/3. The
            // exchange keeps it from happening again at 2/3.
            if (fraction < 1 && !std::exchange(acted, true))
                row.midway(*held, owner);
        });
        EXPECT_EQ(notDelivered([&] { run(held->wait()); }), row.expected) << row.what;
        EXPECT_EQ(held->phase(), HeldThrow::Phase{Case::failed}) << row.what;
        // The connection is given up as well, so the Mac cannot take a half-sent item for one that
        // is still coming.
        EXPECT_TRUE(pair.phone->stream().failed()) << row.what;
    }
    {
        auto pair = MacPair::make(clock);
        pair.phone->stream().cancel();
        HeldThrow closed{photo(pattern(10)), pair.phone, {}};
        EXPECT_EQ(notDelivered([&] { run(closed.wait()); }), tx("Połączenie zamknięte"));
    }
    {
        // With all content out the Mac may be holding the item, so the framing fault is told as it is.
        auto pair = MacPair::make(clock);
        Scope mac;
        mac.spawn([](MacPair& pair) -> Task<void> { (void)co_await pair.readAll(); }(pair));
        HeldThrow held{photo(pattern(10)), pair.phone, {}};
        // This wait is what sets the case apart from the table above: there the same oversized
        // term ends in a HeldThrowError, because content was still due.
        ASSERT_TRUE(waitFor([&] { return held.phase() == HeldThrow::Phase{Case::waiting}; }));
        try {
            run(held.release(oversized));
            FAIL() << "an oversized term went out";
        } catch (const WireError& error) {
            EXPECT_EQ(error.which(), WireError::Case::malformedMessage);
        }
        EXPECT_TRUE(pair.phone->stream().failed());
    }
}
