/*
 * Checks which advertised service a pairing link is taken to mean. One service from station() is
 * matched against a table of links with the answer expected of MacFinder::matches, and a second,
 * without a Mac id, against a single link.
 */
#include "tools/phone/MacFinder.h"

#include "kit/link/Pairing.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

// A Mac as the Station advertises it: its first-generation key's id, its own id, its name.
FoundService station(const QByteArray& legacyKey)
{
    FoundService service;
    service.name = QStringLiteral("Biurko");
    service.port = 4242;
    service.addresses = {ServiceAddress{QStringLiteral("192.0.2.7"), 2}};
    service.txt[QStringLiteral("id")] = Pairing::keyID(legacyKey).toLatin1();
    service.txt[QStringLiteral("mac")] = QByteArray("MacMacMac01");
    return service;
}

TEST(MacFinder, MatchesWhatAPhoneCanKnow)
{
    const QByteArray legacy(32, 'L');
    const QByteArray device(32, 'D');
    const QString deviceID = QStringLiteral("Dev1ce_id-1");
    struct Row {
        const char* what;
        PairingLink link;
        bool found;
    };
    // In this table the name decides only for a link with a device id but no Mac id. The second
    // row fails on its Mac id and the fourth on its key although both say Biurko, while the third
    // matches by key although it says Inny.
    const Row rows[] = {
        {"Mac id", {device, "Biurko", deviceID, QStringLiteral("MacMacMac01")}, true},
        {"another Mac's id", {device, "Biurko", deviceID, QStringLiteral("MacMacMac02")}, false},
        {"legacy link by its key", {legacy, "Inny", std::nullopt, std::nullopt}, true},
        {"legacy link, other key", {device, "Biurko", std::nullopt, std::nullopt}, false},
        {"device link without Mac id, by name", {device, "Biurko", deviceID, std::nullopt}, true},
        {"device link without Mac id, other name", {device, "Laptop", deviceID, std::nullopt}, false},
    };
    const auto service = station(legacy);
    for (const auto& row : rows)
        EXPECT_EQ(MacFinder::matches(service, row.link), row.found) << row.what;

    // A listener that advertises the device key itself is found by that key.
    auto single = station(device);
    // With no Mac id and a different name, the id entry made from the device key is all that can
    // match.
    single.txt.erase(QStringLiteral("mac"));
    single.name = QStringLiteral("Inna nazwa");
    EXPECT_TRUE(MacFinder::matches(single, PairingLink{device, "Biurko", deviceID, std::nullopt}));
}

} // namespace
} // namespace plivok
