/*
 * Drives Advertiser and Browser with the system bus address leading nowhere, so the tests see how
 * both behave without a daemon and what is refused or shortened on the way in. Time comes from a
 * ManualClock, so a retry happens when a test advances it and not by waiting. The fixture changes
 * an environment variable of the whole process, so it has to be in place before an Advertiser or
 * Browser is built, and it is put back after each test.
 */
#include "platform/Advertiser.h"
#include "platform/Browser.h"
#include "platform/DiscoveryError.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace plivok;
using namespace std::chrono_literals;

namespace {

// Points the system bus at a socket that does not exist, so no daemon of this machine is ever reached.
class NoBus : public testing::Test {
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv("DBUS_SYSTEM_BUS_ADDRESS"))
            saved_ = old;
        const auto socket = test::freshFolder("bus") / "none";
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + socket.string()).c_str(), 1);
    }
    void TearDown() override
    {
        if (saved_)
            ::setenv("DBUS_SYSTEM_BUS_ADDRESS", saved_->c_str(), 1);
        else
            ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }

    ManualClock clock_;

private:
    // Stays empty when the variable was not set at all, which TearDown answers by unsetting it;
    // one set to an empty text is restored as such.
    std::optional<std::string> saved_;
};

} // namespace

TEST_F(NoBus, NothingFailsAndTheOwnerIsToldWhy)
{
    int changes = 0;
    Advertiser advertiser(clock_, [&] { ++changes; });
    EXPECT_EQ(advertiser.state(), Advertiser::State::idle);
    EXPECT_TRUE(Advertiser::explain(advertiser.state()).isEmpty());

    advertiser.publish({"_vesmarick._tcp", "Biurko", 4242, {{"cap", "1"}}});
    EXPECT_EQ(advertiser.state(), Advertiser::State::noDaemon);
    EXPECT_FALSE(Advertiser::explain(advertiser.state()).isEmpty());
    EXPECT_FALSE(advertiser.problem().isEmpty());
    EXPECT_EQ(advertiser.name(), "Biurko");
    advertiser.setTxt({{"cap", "2"}}); // kept for when a daemon comes

    Browser browser(clock_, "_plivcard._tcp", [](Browser::Change, const FoundService&) {});
    EXPECT_EQ(browser.state(), Browser::State::noDaemon);

    clock_.advance(1min); // tries again, quietly
    EXPECT_EQ(advertiser.state(), Advertiser::State::noDaemon);
    // A timer still waiting on the clock is what shows that the failed retry was followed by
    // another.
    EXPECT_GT(clock_.pending(), 0u) << "and keeps trying";

    advertiser.withdraw();
    EXPECT_EQ(advertiser.state(), Advertiser::State::idle);
    EXPECT_EQ(advertiser.name(), "");
}

TEST_F(NoBus, RefusesWhatDnsSdCannotCarry)
{
    Advertiser advertiser(clock_);
    // Each row breaks one rule and keeps the rest valid. In the last one the TXT key holds `=`,
    // the very character that ends a key.
    const std::pair<Advertisement, DiscoveryError::Kind> cases[] = {
        {{"vesmarick", "Biurko", 1, {}}, DiscoveryError::Kind::badType},
        {{"_vesmarick._xyz", "Biurko", 1, {}}, DiscoveryError::Kind::badType},
        {{"_vesmarick._tcp", "", 1, {}}, DiscoveryError::Kind::badName},
        {{"_vesmarick._tcp", "Biurko", 1, {{"a=b", "1"}}}, DiscoveryError::Kind::badTxt},
    };
    for (const auto& [what, kind] : cases) {
        try {
            advertiser.publish(what);
            ADD_FAILURE() << "published " << what.type.toStdString() << " " << what.name.toStdString();
        } catch (const DiscoveryError& error) {
            EXPECT_EQ(error.kind(), kind) << what.type.toStdString();
        }
    }
    // Four refusals leave the state as it was, so a throw leaves nothing half published.
    EXPECT_EQ(advertiser.state(), Advertiser::State::idle);
    EXPECT_THROW(Browser(clock_, "_tcp", [](Browser::Change, const FoundService&) {}), DiscoveryError);
}

TEST_F(NoBus, ALongNameIsCutToOneLabelBetweenCharacters)
{
    Advertiser advertiser(clock_);
    // A DNS label holds at most 63 bytes. Forty of these take 80; 31 take 62 and a 32nd would need
    // 64, so the name ends at 62 bytes and not in the middle of a character.
    advertiser.publish({"_vesmarick._tcp", QString(40, QChar(0x0105)), 4242, {}}); // "ą", two bytes each
    EXPECT_EQ(advertiser.name(), QString(31, QChar(0x0105)));
}
