/*
 * Plays a browsing feed by hand into a ServiceTable and checks both the changes it announces and
 * what services() then lists. The table reports through the callback given at construction, and
 * Feed keeps those reports in order, so a test can empty the list and look at the effect of the
 * next calls alone. A name that has been seen takes up room at once, but it is shown and announced
 * only after a path of it has resolved.
 */
#include "platform/ServiceTable.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plivok;
using Change = ServiceTable::Change;
using Path = ServiceTable::Path;

namespace {

constexpr int ipv4 = 0; // Avahi's protocol numbers
constexpr int ipv6 = 1;

// Records what the table announces, as a fake browsing feed drives it.
struct Feed {
    // Declared before the table, whose callback writes here: members are destroyed in reverse
    // order, so the list outlives the table. The callback holds this Feed's address, so a Feed has
    // to stay where it was built.
    std::vector<std::pair<Change, FoundService>> heard;
    ServiceTable table{[this](Change change, const FoundService& service) { heard.emplace_back(change, service); }};

    void announce(const QByteArray& name, Path path, const QString& address, TxtRecord txt = {}, quint16 port = 4242)
    {
        // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
        // runs on.
        ASSERT_TRUE(table.seen(name, path));
        table.resolved(name, path, {"desk.local", {address, path.interfaceIndex}, port, std::move(txt)});
    }
};

} // namespace

TEST(ServiceTable, MergesInterfacesAndFamiliesIntoOneEntry)
{
    Feed feed;
    feed.announce("Desk", {2, ipv4}, "10.0.0.5");
    feed.announce("Desk", {2, ipv6}, "fe80::5");
    feed.announce("Desk", {3, ipv4}, "192.168.1.5");
    // Four reports give three events, because a report that changes nothing is not announced.
    feed.announce("Desk", {3, ipv4}, "192.168.1.5"); // the same report again

    ASSERT_EQ(feed.heard.size(), 3u) << "added once, then changed as each new address came";
    EXPECT_EQ(feed.heard[0].first, Change::added);
    EXPECT_EQ(feed.heard[1].first, Change::changed);
    EXPECT_EQ(feed.heard[2].first, Change::changed);

    const auto services = feed.table.services();
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0].name, "Desk");
    EXPECT_EQ(services[0].port, 4242);
    // The order is not that of arrival: fe80::5 came second, yet it is listed after both IPv4
    // addresses. The vectors compare element by element, so the order counts.
    const std::vector<ServiceAddress> addresses{{"10.0.0.5", 2}, {"192.168.1.5", 3}, {"fe80::5", 2}};
    EXPECT_EQ(services[0].addresses, addresses);
}

TEST(ServiceTable, NewestResolutionGivesRecordAndPort)
{
    Feed feed;
    feed.announce("Desk", {2, ipv4}, "10.0.0.5", {{"form", "desktop"}}, 1000);
    feed.announce("Desk", {2, ipv6}, "fe80::5", {{"form", "laptop"}}, 2000);
    EXPECT_EQ(feed.table.services().at(0).txt, (TxtRecord{{"form", "laptop"}}));
    EXPECT_EQ(feed.table.services().at(0).port, 2000);

    feed.heard.clear();
    // The older path resolves again, without a new seen(), and thereby becomes the newest: its
    // port 1000 takes over from the 2000 that the IPv6 path had given.
    feed.table.resolved("Desk", {2, ipv4}, {"desk.local", {"10.0.0.5", 2}, 1000, {{"form", "tablet"}}});
    ASSERT_EQ(feed.heard.size(), 1u);
    EXPECT_EQ(feed.heard[0].first, Change::changed);
    EXPECT_EQ(feed.heard[0].second.txt, (TxtRecord{{"form", "tablet"}}));
    EXPECT_EQ(feed.heard[0].second.port, 1000);
}

TEST(ServiceTable, GoesWhenItsLastResolvedPathGoes)
{
    Feed feed;
    feed.announce("Desk", {2, ipv4}, "10.0.0.5");
    feed.announce("Desk", {3, ipv4}, "192.168.1.5");
    ASSERT_TRUE(feed.table.seen("Desk", {3, ipv6})); // announced, never resolved

    feed.heard.clear();
    feed.table.lost("Desk", {2, ipv4});
    // This takes the last address. The entry is removed although {3, ipv6} has been seen and not
    // lost, since a path without a resolution holds nothing up.
    feed.table.unresolved("Desk", {3, ipv4});
    ASSERT_EQ(feed.heard.size(), 2u);
    EXPECT_EQ(feed.heard[0].first, Change::changed);
    EXPECT_EQ(feed.heard[1].first, Change::removed);
    // The removal carries the entry as it was last shown, with the address that has just gone, and
    // not an empty list.
    EXPECT_EQ(feed.heard[1].second.addresses, (std::vector<ServiceAddress>{{"192.168.1.5", 3}}));
    EXPECT_TRUE(feed.table.services().empty());

    feed.table.lost("Desk", {3, ipv6});
    feed.table.lost("Desk", {3, ipv4});
    EXPECT_EQ(feed.heard.size(), 2u) << "nothing more to say of an entry already removed";
}

TEST(ServiceTable, ClearingRemovesEveryShownEntryOnce)
{
    Feed feed;
    feed.announce("Desk", {2, ipv4}, "10.0.0.5");
    feed.announce("Laptop", {2, ipv4}, "10.0.0.6");
    // Seen but not resolved, so it was not announced, and clear() has to pass over it: two events
    // for three known names.
    ASSERT_TRUE(feed.table.seen("Quiet", {2, ipv4}));
    feed.heard.clear();

    feed.table.clear();
    ASSERT_EQ(feed.heard.size(), 2u);
    EXPECT_EQ(feed.heard[0], std::make_pair(Change::removed, feed.heard[0].second));
    EXPECT_EQ(feed.heard[0].second.name, "Desk");
    EXPECT_EQ(feed.heard[1].second.name, "Laptop");
    EXPECT_TRUE(feed.table.services().empty());
}

TEST(ServiceTable, KeepsNamesAsTheyCameAndApart)
{
    Feed feed;
    const QByteArray names[] = {"<b>Desk</b>", "Desk", "desk", "Desk\xff"};
    for (const auto& name : names)
        feed.announce(name, {2, ipv4}, "10.0.0.5");
    const auto services = feed.table.services();
    ASSERT_EQ(services.size(), 4u) << "names differing in bytes are different services";
    EXPECT_EQ(services[0].name, "<b>Desk</b>");
    EXPECT_EQ(services[1].name, "Desk");
    // The list is in byte order, not in order of arrival: "<" is 0x3c, "D" 0x44 and "d" 0x64, and
    // "Desk" precedes the longer "Desk\xff". So the name that was fed last stands third and "desk"
    // last.
    EXPECT_EQ(services[2].name, QString("Desk") + QChar(0xfffd)) << "bytes that are not UTF-8 stay visible as such";
}

TEST(ServiceTable, RefusesAFloodOfServicesAndPaths)
{
    Feed feed;
    for (std::size_t i = 0; i < ServiceTable::maxServices; ++i)
        ASSERT_TRUE(feed.table.seen(QByteArray::number(qulonglong(i)), {2, ipv4}));
    EXPECT_FALSE(feed.table.seen("one too many", {2, ipv4}));
    EXPECT_TRUE(feed.table.seen("0", {3, ipv4})) << "a known name may still come by another path";

    // Uses a new interface index each round until the table refuses. The bound inside turns a
    // table without a limit into a failure instead of an endless loop.
    for (int i = 0; feed.table.seen("0", {100 + i, ipv6}); ++i)
        ASSERT_LT(std::size_t(i), ServiceTable::maxPaths);
    // "1" came by a single path, so losing it frees the whole place; "0" has several by now and
    // would stay.
    feed.table.lost("1", {2, ipv4});
    EXPECT_TRUE(feed.table.seen("one too many", {2, ipv4})) << "room again once a service has gone";
}
