/*
 * Checks Power against a scripted source of sleep signals, then against a real LogindSleep whose
 * bus address leads nowhere. The test keeps hold of a shared State after its FakeSleep has moved
 * into Power: calling changed(true) or changed(false) plays a sleep or wake edge, and grant()
 * answers the pending requests for a delay. Watched records what Power emits in return. Battery
 * detection is tested apart from this, on folders that hold small type and scope files.
 */
#include "platform/Power.h"
#include "platform/LogindSleep.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <unistd.h>

using namespace plivok;

namespace {

// Stands in for logind. Each granted delay is the read end of a pipe whose write end stays here, so
// the fake can tell when the delay was let go.
class FakeSleep final : public SleepSignals {
public:
    struct State {
        std::function<void(bool)> changed;
        // Requests not answered yet. While `grants` is false they wait here until the test calls
        // grant(), which is how a late answer is played.
        std::vector<std::function<void(SleepDelay)>> asked;
        std::vector<int> writeEnds;
        bool grants = true;
        ~State()
        {
            for (const int fd : writeEnds)
                ::close(fd);
        }
        void grant()
        {
            // The list is emptied before the callbacks run, so a request made from inside one goes
            // to the new list without disturbing this loop.
            for (auto& granted : std::exchange(asked, {})) {
                int ends[2];
                ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
                writeEnds.push_back(ends[1]);
                granted(SleepDelay{ends[0]});
            }
        }
        // True when the last delay handed out has been let go.
        [[nodiscard]] bool released() const
        {
            // The write end of a pipe reports POLLERR once no read end is open, so the close shows
            // without writing anything, and the zero timeout never blocks. Needs at least one
            // earlier grant: back() on an empty vector is undefined.
            pollfd probe{writeEnds.back(), POLLOUT, 0};
            return ::poll(&probe, 1, 0) == 1 && (probe.revents & POLLERR);
        }
    };

    explicit FakeSleep(std::shared_ptr<State> state) : state_(std::move(state)) {}
    void watch(std::function<void(bool)> changed) override { state_->changed = std::move(changed); }
    void delay(std::function<void(SleepDelay)> granted) override
    {
        state_->asked.push_back(std::move(granted));
        if (state_->grants)
            state_->grant();
    }

private:
    std::shared_ptr<State> state_;
};

struct Watched {
    std::shared_ptr<FakeSleep::State> fake = std::make_shared<FakeSleep::State>();
    std::unique_ptr<Power> power;
    std::vector<std::string> events;
    bool heldWhileGoing = false;

    explicit Watched(bool grants)
    {
        // Must be set before Power exists: the first test expects a delay to be held as soon as
        // the constructor has returned.
        fake->grants = grants;
        power = std::make_unique<Power>(std::make_unique<FakeSleep>(fake));
        QObject::connect(power.get(), &Power::goingToSleep, [this] {
            events.push_back("sleep");
            // Sampled inside the signal, because the delay is expected to be gone once
            // changed(true) returns. Power's own answer and the state of the pipe must agree.
            heldWhileGoing = power->delaying() && !fake->released();
        });
        QObject::connect(power.get(), &Power::wokeUp, [this] { events.push_back("wake"); });
    }
};

} // namespace

TEST(Power, SleepWaitsForItsReceiversThenTheDelayIsRenewed)
{
    Watched watched(true);
    ASSERT_TRUE(watched.power->delaying());
    watched.fake->changed(true);
    EXPECT_TRUE(watched.heldWhileGoing) << "the receivers ran before the machine could sleep";
    EXPECT_TRUE(watched.fake->released()) << "and then sleep could go on";
    EXPECT_TRUE(watched.power->asleep());
    watched.fake->changed(false);
    EXPECT_FALSE(watched.power->asleep());
    EXPECT_EQ(watched.events, (std::vector<std::string>{"sleep", "wake"}));
    EXPECT_TRUE(watched.power->delaying()) << "the next sleep is delayed too";
    // This looks at the second pipe, made for the request on waking; the first one stays released.
    EXPECT_FALSE(watched.fake->released());
}

TEST(Power, EdgesGiveOneSleepAndOneWakeEachTime)
{
    using Edges = std::vector<bool>;
    const std::pair<Edges, std::vector<std::string>> cases[] = {
        {{true, false}, {"sleep", "wake"}},              // both late, right after waking, with no delay
        {{true, true, false, false}, {"sleep", "wake"}}, // repeated edges
        {{false}, {}},                                   // a wake whose sleep was never seen
        {{true, false, true, false}, {"sleep", "wake", "sleep", "wake"}},
    };
    for (const auto& [edges, expected] : cases) {
        // No request is granted here, so the events have to come from the edges alone. For true,
        // true, false, false the second of each pair must add nothing.
        Watched watched(false);
        for (const bool edge : edges)
            watched.fake->changed(edge);
        EXPECT_EQ(watched.events, expected);
        EXPECT_FALSE(watched.power->asleep());
        EXPECT_FALSE(watched.power->delaying());
    }
}

TEST(Power, ADelayGrantedWhileGoingDownIsNotKept)
{
    Watched watched(false);
    watched.fake->changed(true);
    watched.fake->grant(); // the answer to the first request arrives only now
    EXPECT_FALSE(watched.power->delaying());
    EXPECT_TRUE(watched.fake->released());
    watched.fake->changed(false);
    // grant() emptied the list above, so the single entry can only be the request made on waking.
    ASSERT_EQ(watched.fake->asked.size(), 1u) << "waking asks again";
    watched.fake->grant();
    EXPECT_TRUE(watched.power->delaying());
}

TEST(Power, FindsAnInternalBatteryOnly)
{
    using Supplies = std::vector<std::pair<std::string, std::string>>; // name, "type[/scope]"
    const std::pair<Supplies, bool> cases[] = {
        {{{"AC", "Mains"}, {"BAT0", "Battery"}}, true},
        {{{"AC", "Mains"}}, false},
        {{{"hidpp_battery_0", "Battery/Device"}}, false}, // a wireless mouse
        {{{"hidpp_battery_0", "Battery/Device"}, {"BAT1", "Battery/System"}}, true},
        {{}, false},
    };
    for (const auto& [supplies, expected] : cases) {
        const auto root = test::freshFolder("power_supply");
        for (const auto& [name, kind] : supplies) {
            std::filesystem::create_directories(root / name);
            // For "Battery/Device" the slash is at 7, giving type "Battery" and scope "Device".
            // For "Mains" find() returns npos: substr() takes the whole text and no scope file is
            // written. BAT0 has no scope file either and must still count as internal.
            const auto slash = kind.find('/');
            std::ofstream(root / name / "type") << kind.substr(0, slash) << "\n";
            if (slash != std::string::npos)
                std::ofstream(root / name / "scope") << kind.substr(slash + 1) << "\n";
        }
        EXPECT_EQ(Power::hasInternalBattery(root), expected) << supplies.size();
    }
    // A folder that does not exist means no battery, not an exception.
    EXPECT_FALSE(Power::hasInternalBattery(test::home() / "no-such-folder"));
}

TEST(LogindSleep, WithoutASystemBusNothingHappens)
{
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (test::home() / "no-bus").string()).c_str(), 1);
    // Built only after the address is set. connected() has to be asked before the source moves
    // into Power.
    auto source = std::make_unique<LogindSleep>();
    EXPECT_FALSE(source->connected());
    Power power(std::move(source));
    EXPECT_FALSE(power.delaying());
    EXPECT_FALSE(power.asleep());
}
