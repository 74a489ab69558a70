#include "app/hub/MacInvite.h"
#include "kit/link/Pairing.h"
#include "kit/link/Uplink.h"
#include "tests/app/hub/StationHarness.h"

#include <QCoreApplication>

using namespace plivok;
using namespace plivok::test;
using namespace std::chrono_literals;

namespace {

// A phone of the same owner: it finds the computer's invitation in the store both of them share.
struct Invited {
    ManualClock time;
    Harness h{{.time = &time}};
    MacInvite invite = MacInviteStore(h.shared).all().at(0);

    PlivResponse ask(PlivRequest request, const DeviceKey& key)
    {
        return test::run(Uplink::request(std::move(request), {}, h.endpoint(), key, h.clock, 10s));
    }
    PlivResponse enrol()
    {
        return ask(PlivRequest::enroll(invite.invite, invite.key, QStringLiteral("iPhone")), key());
    }
    [[nodiscard]] DeviceKey key() const { return invite.deviceKey(); }
    // The new entry's key is taken once the listener started again, a moment after the reply.
    void waitForRestart()
    {
        const auto before = h.station->port();
        time.advance(299ms);
        QCoreApplication::processEvents();
        EXPECT_EQ(h.station->port(), before);
        time.advance(1ms);
        EXPECT_TRUE(test::waitFor([&] { return h.station->port() && h.station->port() != before; }));
    }
};

} // namespace

TEST(Enrolment, AnInvitedPhoneGetsItsOwnCodeAndPairsWithIt)
{
    Invited p;
    EXPECT_EQ(p.invite.mac, p.h.station->macID());
    const auto reply = p.enrol();
    ASSERT_TRUE(reply.link) << reply.error.value_or(QString()).toStdString();
    const auto link = PairingLink::read(*reply.link);
    ASSERT_TRUE(link);
    EXPECT_NE(link->deviceID, p.invite.invite);
    EXPECT_NE(link->key, p.invite.key);
    EXPECT_EQ(link->macID, p.h.station->macID());
    const PairedDevice made = p.h.station->devices().back();
    EXPECT_EQ(made.id, link->deviceID);
    EXPECT_EQ(made.viaInvite, true);
    EXPECT_FALSE(made.confirmed);
    EXPECT_FALSE(p.h.station->pendingDevice()); // an invited entry is never the code on show

    p.waitForRestart();
    const auto hello =
        p.ask(PlivRequest::hello(link->deviceID, QStringLiteral("iPhone"), QStringLiteral("Ola"), link->deviceKey()),
              link->deviceKey());
    EXPECT_FALSE(hello.error);
    EXPECT_TRUE(p.h.station->devices().back().confirmed);
    EXPECT_EQ(p.h.station->devices().back().name, u"Ola");
}

TEST(Enrolment, RefusesStrangersAndMoreThanThreeAtOnce)
{
    Invited p;
    const auto before = p.h.station->devices().size();
    const PlivRequest strangers[] = {
        PlivRequest::enroll(p.invite.invite, Pairing::newKey(), std::nullopt), // proven with another key
        PlivRequest::enroll(Pairing::newID(), p.invite.key, std::nullopt),     // another invitation's id
    };
    for (const auto& request : strangers)
        EXPECT_EQ(p.ask(request, p.key()).error, u"Nieznane zaproszenie"_qs);
    EXPECT_EQ(p.h.station->devices().size(), before);

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(p.enrol().link) << i;
    EXPECT_EQ(p.enrol().error, u"Za dużo prób naraz. Spróbuj za kilka minut."_qs);
    EXPECT_EQ(p.h.station->devices().size(), before + 3);

    // Ten minutes later the three are gone with their keys, and there is room again.
    p.time.advance(600s);
    ASSERT_TRUE(test::waitFor([&] { return p.h.station->status() == Station::Status::listening; }));
    ASSERT_TRUE(p.enrol().link);
    EXPECT_EQ(p.h.station->devices().size(), before + 1);
}
