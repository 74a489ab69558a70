// Runs only inside tests/platform/avahi/netns.sh: a network namespace of its own, a private bus, and an
// Avahi daemon that the test starts and ends itself.

#include "../LinkTestSupport.h"

#include "base/Clock.h"
#include "kit/link/Pairing.h"
#include "kit/link/PlivService.h"
#include "platform/Browser.h"
#include "tests/support/AvahiDaemon.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

using namespace plivok;
using namespace plivok::test;

namespace {

// The result points into `services`, so it holds only until that vector is changed or destroyed.
// Null when no service has the name.
const FoundService* named(const std::vector<FoundService>& services, const QString& name)
{
    for (const auto& service : services)
        if (service.name == name)
            return &service;
    return nullptr;
}

} // namespace

TEST(ListenerOnTheNetwork, IsBrowsedWithItsRecordAndReachedOnBothFamilies)
{
    // GTEST_FAIL returns from the test, so outside the namespace no daemon is started and nothing
    // is advertised.
    if (!insideOwnNetwork())
        GTEST_FAIL() << "run through tests/platform/avahi/netns.sh; never against the machine's own daemon";
    // Declared first and so destroyed last, after the listeners and the browser that use it.
    AvahiDaemon daemon;
    daemon.start();

    SystemClock clock;
    const auto root = freshFolder("advertised");
    Recorder recorder;
    const DeviceKey phone = DeviceKey::device("AbCdEfGhIj_", key32('p'));
    auto setup = recordingSetup(recorder, {phone}, root / "staging", root / "downloads");
    // Set before the desk is built from this setup, because the desk is dialled below on the
    // addresses the browser finds. The laptop is only looked up, never dialled.
    setup.loopbackOnly = false;
    PlivListener desk{setup, clock};
    PlivListener laptop{recordingSetup(recorder, {phone}, root / "staging", root / "downloads"), clock};

    const TxtRecord record = {{"id", "k1"}, {"mac", "m1"}, {"form", "desktop"}, {"hold", "1"}, {"cap", "1"}};
    std::atomic<bool> advertised = false;
    const auto port = run(desk.start(QStringLiteral("Biurko"), record, [&](bool on) { advertised = on; }));
    // Without a record of its own the listener names its first key.
    const auto otherPort = run(laptop.start(QStringLiteral("Laptop")));
    ASSERT_TRUE(waitFor([&] { return advertised.load(); }));

    std::vector<FoundService> found;
    // The type is passed with its length, so it need not end in a null character. The callback
    // does nothing, as the test polls services() instead.
    Browser browser{clock,
                    QString::fromLatin1(PlivService::serviceType.data(), qsizetype(PlivService::serviceType.size())),
                    [](Browser::Change, const FoundService&) {}};
    // The name alone is not enough: addresses may arrive after it, so the wait goes on until the
    // desk lists at least four. `found` is declared outside because `seen` below points into it.
    ASSERT_TRUE(waitFor([&] {
        found = browser.services();
        const auto* seen = named(found, "Biurko");
        return seen && seen->addresses.size() >= 4 && named(found, "Laptop");
    }));
    const auto& seen = *named(found, "Biurko");
    EXPECT_EQ(seen.port, port);
    EXPECT_EQ(seen.txt, record);
    EXPECT_EQ(named(found, "Laptop")->port, otherPort);
    EXPECT_EQ(named(found, "Laptop")->txt, (TxtRecord{{"id", Pairing::keyID(phone.key).toLatin1()}}));

    // Every address the browser found takes a phone, over either family.
    std::set<bool> families;
    // A colon marks an IPv6 address. Once a family has been tried its other addresses are skipped,
    // so there is one dial for each family.
    for (const auto& address : seen.addresses) {
        if (families.contains(address.address.contains(':')))
            continue;
        // The values come in as parameters, which the coroutine keeps in its own frame, whereas
        // captures would live only as long as the lambda object.
        const auto answer = run([](std::uint16_t port, DeviceKey key, QString host) -> Task<QByteArray> {
            auto dialled = co_await Phone::dial(port, key, host);
            co_await dialled.send(item(header("t", ItemKind::text, 2), "hi"));
            co_await dialled.stream->finishSending();
            co_return co_await dialled.readToEnd();
        }(port, phone, address.address));
        EXPECT_EQ(answer, QByteArray(1, Wire::ack)) << address.address.toStdString();
        families.insert(address.address.contains(':'));
    }
    EXPECT_EQ(families, (std::set<bool>{false, true}));
    // One item from each family's dial. The wait allows for an item being recorded after its
    // acknowledgement has reached the phone.
    EXPECT_TRUE(waitFor([&] { return recorder.copy(&Recorder::items).size() == 2; }));

    desk.stop(true);
    // Stopping must also take the name off the network, as seen by a browser that had already
    // found it.
    ASSERT_TRUE(waitFor([&] { return !named(browser.services(), "Biurko"); }));
    EXPECT_FALSE(advertised.load());
}
