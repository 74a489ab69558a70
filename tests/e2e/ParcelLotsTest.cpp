// The stand-in phone sends a parcel through the stand-in relay to a computer's card and tells it, as the
// phone follows it, in JSON lines.

#include "base/PrivateFile.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/DeviceIdentity.h"
#include "kit/phone/SendLot.h"
#include "kit/relay/BoxClient.h"
#include "platform/CurlHttpClient.h"
#include "tests/e2e/PhoneLots.h"
#include "tests/support/InProcessRelay.h"
#include "tests/support/Wait.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <fstream>

using namespace plivok;
using namespace std::chrono_literals;

// Runs the phone program once per language against the same relay, card and files. Only the locale
// and the expected words differ between the passes, so a failure in one pass alone points at the
// texts.
TEST(ParcelLots, ThePhoneTellsItsParcelAsASendLot)
{
    test::InProcessRelay relay;
    const auto root = test::freshFolder("parcel-lots");
    SystemClock clock;
    CurlHttpClient http{clock};
    const BoxKeys keys = BoxKeys::generate();
    // The card below carries this box's keys, so the box is registered before a phone posts to it.
    test::run(std::make_shared<BoxClient>(relay.url(), http, clock)->registerBox(keys, relay.account().token));
    const DeviceIdentity computer{X25519::PrivateKey::generate()};
    const DeviceCard card{computer, DeviceKind::mac, u"Laptop Ani", relay.url(), keys.box, keys.ownPost};
    PrivateFile::write(Json::encode(card), root / "computer.json");
    PrivateFile::write(relay.account().token.toUtf8(), root / "token");
    std::ofstream(root / "umowa.pdf", std::ios::binary) << std::string(400'000, 'u');
    std::ofstream(root / "notatka.txt") << "do podpisu";

    // The status leaves the number out below one percent, the indicator does not: a fraction of
    // 0.004 expects "Sending" and "Sending, 0 percent", 0.5 expects "Sending 50%" and "Sending, 50
    // percent".
    const test::LotWording wordings[] = {
        {"pl_PL.UTF-8", "2 pliki", "Szyfruję…", "Przygotowuję", "Wysyłam", "Wysyłam, ", " procent",
         "Czeka na odbiorcę"},
        {"en_US.UTF-8", "2 files", "Encrypting…", "Preparing", "Sending", "Sending, ", " percent",
         "Waiting for the recipient"},
    };
    for (const auto& words : wordings) {
        QProcess phone;
        const auto path = [&](const char* name) { return QString::fromStdString((root / name).string()); };
        // Nothing here writes phone.key first, so the first pass starts without it and the second
        // gets whatever the first left at that path.
        test::startPhone(phone,
                         {"parcel", "--lots", "--relay", relay.url().text(), "--identity", path("phone.key"), "--to",
                          path("computer.json"), "--token-file", path("token"), path("umowa.pdf"), path("notatka.txt")},
                         words.language);
        ASSERT_TRUE(test::waitFor([&] { return phone.state() == QProcess::NotRunning; }, 60s));
        ASSERT_EQ(phone.exitCode(), 0) << phone.readAllStandardError().constData();

        // The split goes by content and keeps the order within each part, so the card must precede
        // "sent", but where the two stand among the lot lines goes unchecked.
        const auto [lots, rest] = test::PhoneLots::of(phone.readAllStandardOutput());
        ASSERT_EQ(rest.size(), 2) << words.language;
        EXPECT_EQ(Json::decode<DeviceCard>(rest[0]).kind, DeviceKind::iphone); // the phone's own card
        EXPECT_EQ(rest[1], "sent");
        ASSERT_FALSE(lots.empty()) << words.language;

        // The phone picks the job's name, so it is read from the output. Comparing it with itself
        // below proves nothing, hence the separate check of its form.
        const auto job = lots[0]["lot"]["job"].get<std::string>();
        EXPECT_TRUE(SendLot::parcelID(QString::fromStdString(job))) << job;
        EXPECT_EQ(lots[0], (nlohmann::json{{"lot",
                                            {{"job", job},
                                             {"route", "device"},
                                             {"to", "Laptop Ani"},
                                             {"letter", "L"},
                                             {"symbol", "laptopcomputer"},
                                             {"what", words.what}}}}));
        // No receiver runs for the computer in this test, so the lot ends waiting for its
        // recipient.
        test::expectStates(lots, job, words, "waiting");
    }
}
