#include "base/Base64Url.h"
#include "base/Ed25519.h"
#include "base/PrivateFile.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/KeyBytes.h"
#include "kit/link/Uplink.h"
#include "tests/app/hub/StationHarness.h"
#include "tools/relay/StandInRelay.h"
#include "tools/relay/ThrowawayAuthority.h"

#include <QProcess>

using namespace plivok;
using namespace plivok::test;
using namespace std::chrono_literals;

namespace {

struct Phone {
    int code = -1;
    QByteArray out, err;
};

// Runs the phone to its end with the link on standard input and returns its exit code and both
// streams. The authority is the certificate file the phone should trust.
Phone runPhone(const QStringList& arguments, const QByteArray& link, const fs::path& authority)
{
    QProcess phone;
    phone.setProgram(qEnvironmentVariable("PLIVOK_BIN") + QStringLiteral("/plivok-phone"));
    phone.setArguments(arguments);
    auto environment = QProcessEnvironment::systemEnvironment();
    // OpenSSL takes its trusted authorities from this variable. Without it the phone would have no
    // reason to accept the relay's throwaway certificate. The rest of the environment is kept.
    environment.insert(QStringLiteral("SSL_CERT_FILE"), QString::fromStdString(authority.string()));
    phone.setProcessEnvironment(environment);
    phone.start();
    EXPECT_TRUE(phone.waitForStarted());
    phone.write(link + "\n");
    phone.closeWriteChannel();
    EXPECT_TRUE(test::waitFor([&] { return phone.state() == QProcess::NotRunning; }, 60s));
    return {phone.exitCode(), phone.readAllStandardOutput(), phone.readAllStandardError()};
}

} // namespace

TEST(HandOver, ThePhoneGivesTheMacItsPersonItsNameAndAnAccount)
{
    const auto folder = test::freshFolder("handover");
    const auto authority = ThrowawayAuthority::make(folder / "ca");
    StandInRelay relay({folder / "relay", authority.certificate, authority.key});
    relay.start();
    // The phone is given the path of this file, not the token itself; the same file is read again
    // below to compare tokens.
    PrivateFile::write(QByteArray::fromStdString(relay.addAccount()), folder / "token");

    // Declared before the harness, which keeps a pointer to it, so that it is destroyed after the
    // Station.
    RecordingRelay side;
    side.nameKeys = {*Base64Url::decode(QString::fromStdString(relay.nameKey()))};
    Harness h;
    h.relay = &side;
    h.station->setRelay(&side);
    const auto link = h.station->legacyPairingLink()->url().text().toUtf8();
    const QString address = QStringLiteral("127.0.0.1:%1").arg(*h.station->port());
    const QString state = QString::fromStdString((folder / "phone").string());

    const auto synced =
        runPhone({"sync", "--state", state, "--address", address, "--relay", QString::fromStdString(relay.url()),
                  "--token-file", QString::fromStdString((folder / "token").string()), "--owner", "Ania", "--handle",
                  "ania", "--device-name", "Telefon Ani"},
                 link, authority.authority);
    ASSERT_EQ(synced.code, 0) << synced.err.constData();
    EXPECT_EQ(synced.out, "synced: 2 cards\nhanded the Mac an account\n"); // the Mac's own card and the phone's
    // The phone keeps the Mac's own card, which its parcels go to.
    const auto macCard = PrivateFile::read(folder / "phone" / "mac.json");
    ASSERT_TRUE(macCard);
    EXPECT_EQ(DeviceCard::fromJson(*macCard).kind, DeviceKind::mac);

    // The owner's person: a key that signs, and the card it signed.
    ASSERT_TRUE(side.personKey && side.person && side.personCard);
    // Deriving the public key from the received seed shows that the key and the person belong
    // together, not just that both arrived.
    EXPECT_EQ(bytesOf(Ed25519::PrivateKey::fromSeed(*side.personKey).publicKey()), *side.person);
    const auto card = side.personCard->verified();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->name, u"Ania");
    // The @name, with a directory proof that the phone's card carries for the same person.
    ASSERT_TRUE(side.gift);
    EXPECT_EQ(side.gift->handle, u"ania");
    EXPECT_EQ(side.provenKey, side.person);
    // An account of the Mac's own under the phone's, which the relay knows.
    ASSERT_TRUE(side.adopted);
    EXPECT_EQ(side.adopted->server.text().toStdString(), relay.url());
    // A different token shows that the Mac did not simply get a copy of the phone's account.
    EXPECT_NE(side.adopted->token.toStdString(), PrivateFile::read(folder / "token")->toStdString());
    const auto devices = h.station->confirmedDevices();
    ASSERT_EQ(devices.size(), 1U);
    EXPECT_EQ(devices[0].name, u"Telefon Ani");
    ASSERT_TRUE(devices[0].card);

    // Once it has an account, the Mac takes no other.
    const auto again = runPhone({"account", "--state", state, "--address", address}, link, authority.authority);
    // This run uses the same state folder and link as the first, so it is the same phone asking
    // again.
    EXPECT_EQ(again.code, 1);
    EXPECT_TRUE(again.err.contains("Nieznane urządzenie")) << again.err.constData();
}
