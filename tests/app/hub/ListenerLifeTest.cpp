#include "base/PrivateFile.h"
#include "kit/link/OutgoingItem.h"
#include "kit/link/Uplink.h"
#include "tests/app/hub/StationHarness.h"

#include <QThreadPool>

#include <latch>
#include <thread>

using namespace plivok;
using namespace plivok::test;
using namespace std::chrono_literals;

namespace {

// Every thread of the shared pool, where the inbox is saved, held until released: a save that never
// ends while it lasts. Released on its own after `longest`, so that a listener that does wait for it
// makes the test fail rather than hang.
class HeldPool {
public:
    explicit HeldPool(std::chrono::milliseconds longest)
    {
        auto* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        std::latch holding{threads};
        for (int i = 0; i < threads; ++i)
            pool->start([this, &holding] {
                holding.count_down();
                released_.wait();
            });
        holding.wait();
        timer_ = std::thread([this, longest] {
            std::this_thread::sleep_for(longest);
            release();
        });
    }
    ~HeldPool()
    {
        release();
        timer_.join();
        QThreadPool::globalInstance()->waitForDone();
    }
    HeldPool(const HeldPool&) = delete;
    HeldPool& operator=(const HeldPool&) = delete;

    void release()
    {
        std::call_once(once_, [this] { released_.count_down(); });
    }

private:
    std::latch released_{1};
    std::once_flag once_;
    std::thread timer_;
};

template <class Work>
std::chrono::milliseconds timed(Work work)
{
    const auto began = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
}

} // namespace

// A phone whose text waits for the inbox to be saved, which it never is while `held` lasts.
struct WaitingText {
    explicit WaitingText(Harness& h) : h(h)
    {
        phone.spawn([](Harness& h, DeviceKey key, std::optional<bool>& acknowledged) -> Task<void> {
            try {
                co_await Uplink::send({OutgoingItem::text(QStringLiteral("czeka"), QStringLiteral("text"))},
                                      h.endpoint(), key, h.clock);
                acknowledged = true;
            } catch (const std::exception&) {
                acknowledged = false;
            }
        }(h, link.deviceKey(), acknowledged));
        EXPECT_TRUE(waitFor([&] { return !h.station->inbox().empty(); }));
        EXPECT_EQ(h.station->openConnections(), 1U);
    }

    // Once the save is let through: acknowledged and in the inbox once.
    void landsOnce()
    {
        held.release();
        ASSERT_TRUE(waitFor([&] { return acknowledged.has_value() && h.station->openConnections() == 0; }));
        EXPECT_TRUE(*acknowledged);
        ASSERT_EQ(h.station->inbox().size(), 1U);
        EXPECT_EQ(h.station->inbox().front().text, u"czeka");
    }

    Harness& h;
    PairingLink link = *h.station->legacyPairingLink();
    HeldPool held{4s};
    Scope phone{[](const std::exception_ptr&) {}};
    std::optional<bool> acknowledged;
};

// A text is acknowledged only once the inbox that holds it is on disk; while one waits for that, the
// other phones go on.
TEST(ListenerLife, ATextWaitingForItsSaveHoldsNobodyUp)
{
    Harness h;
    WaitingText text{h};
    const auto answered = timed([&] {
        const auto hello = run(Uplink::request(PlivRequest::hello(std::nullopt, QStringLiteral("iPhone"),
                                                                  QStringLiteral("Ania"), text.link.deviceKey()),
                                               {}, h.endpoint(), text.link.deviceKey(), h.clock, 10s),
                               10s);
        EXPECT_FALSE(hello.error);
    });
    EXPECT_LT(answered, 1500ms);
    EXPECT_FALSE(text.acknowledged);
    text.landsOnce();
}

// A restart that closes connections (unpairing, a new code) neither waits for a session nor loses count
// of it, and the text in hand is still acknowledged before its connection goes.
TEST(ListenerLife, ARestartWaitsForNoSession)
{
    Harness h;
    WaitingText text{h};
    const auto restarted = timed([&] { h.station->start(false); });
    EXPECT_LT(restarted, 200ms);
    EXPECT_EQ(h.station->openConnections(), 1U);
    EXPECT_FALSE(text.acknowledged);
    text.landsOnce();
    ASSERT_TRUE(waitFor([&] { return h.station->status() == Station::Status::listening; }));
}

// A text that cannot be saved is refused as soon as the save failed, and is nowhere to be seen; a file
// still lands.
TEST(ListenerLife, ATextThatCannotBeSavedIsRefusedAtOnceAndDoesNotLand)
{
    Harness h;
    const auto link = *h.station->legacyPairingLink();
    fs::create_directories(h.root / "data" / "inbox.json" / "in the way"); // no file can take its name

    const auto refused = timed([&] {
        EXPECT_ANY_THROW(run(Uplink::send({OutgoingItem::text(QStringLiteral("bez miejsca"), QStringLiteral("text"))},
                                          h.endpoint(), link.deviceKey(), h.clock),
                             40s));
    });
    EXPECT_LT(refused, 5s);
    EXPECT_TRUE(std::ranges::none_of(h.station->inbox(), [](const Arrival& a) { return a.text == u"bez miejsca"; }));
    EXPECT_TRUE(h.clipboard.entries.empty());
    EXPECT_TRUE(h.announced.empty());

    const auto out = freshFolder("out");
    PrivateFile::write("zdjecie", out / "a.jpg");
    run(Uplink::send({OutgoingItem::file(out / "a.jpg")}, h.endpoint(), link.deviceKey(), h.clock));
    EXPECT_EQ(*PrivateFile::read(h.downloads / "a.jpg"), "zdjecie");
}
