// A request to a phone end to end: the computer's request keeper sends through the stand-in relay with
// the real sender, uploader and receiver, and the stand-in phone, a real program with a mailbox of its
// own, answers the request, refuses it or lets it run out.

#include "base/PrivateFile.h"
#include "capsules/MacLinka.h"
#include "kit/identity/KeyBytes.h"
#include "kit/parcels/ParcelReceiver.h"
#include "kit/parcels/ParcelSender.h"
#include "kit/relay/DirectUploader.h"
#include "platform/CurlHttpClient.h"
#include "tests/support/InProcessRelay.h"
#include "tests/support/Wait.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <fstream>

using namespace plivok;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The relay side as the running copy hands it to the request keeper.
class RelayPost final : public AskPost {
public:
    RelayPost(ParcelSender& sender, RelayAccount account) : sender_(sender), account_(std::move(account)) {}
    [[nodiscard]] bool canSend() const override { return true; }
    [[nodiscard]] std::optional<RelayAccount> account() const override { return account_; }
    // The parameters are taken by value because a coroutine may outlive its caller's arguments. Of
    // the sent parcel only the share is handed back, the name under which settleUpload() later
    // hears of it.
    Task<QString> send(ShareSource source, DeviceCard to, QString title, std::optional<RelayAccount> account) override
    {
        const auto parcel = co_await sender_.send({std::move(source)}, std::move(to), std::move(title), false,
                                                  std::move(account), std::nullopt, std::nullopt, {});
        co_return parcel.share;
    }
    // Only records the call, so a test can compare the whole list and notice a missing or a
    // repeated settling.
    void settleUpload(const QString& share) override { settled.push_back(share); }

    std::vector<QString> settled;

private:
    ParcelSender& sender_;
    RelayAccount account_;
};

// Plays the computer's side in one process. A request goes from linka through post and sender to
// the relay and the phone; the phone's answer comes back through the receiver, whose deliver hook
// offers it to linka. The tests then watch the phase of the tag.
class PhoneRequest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The box is registered and the phone's input files are written before the receiver starts
        // and before a test launches the phone.
        test::run(client->registerBox(keys, macAccount.token));
        PrivateFile::write(Json::encode(macCard), root / "mac.json");
        PrivateFile::write(phoneAccount.token.toUtf8(), root / "token");
        std::ofstream(root / "zdjecie.jpg") << "jpeg z telefonu";

        ParcelReceiver::Hooks hooks;
        // Both hooks agree whatever key they are given, because the phone's key is not known until
        // its card is out.
        hooks.trust = [](QByteArray) -> Task<SenderTrust> { co_return SenderTrust::known; };
        hooks.askers = [](QByteArray) -> Task<bool> { co_return true; };
        // Every parcel passes through linka.take() first, and only the items it gives back land. A
        // refusal gives back none, so landed stays empty. The name is added after the rename, so a
        // listed file is already in its place.
        hooks.deliver = [this](ReceivedParcel parcel) -> Task<void> {
            for (const auto& item : linka.take(parcel.items, parcel.from)) {
                fs::create_directories(root / "landed");
                fs::rename(item.url, root / "landed" / item.name.toStdString());
                landed.push_back(item.name);
            }
            co_return;
        };
        receiver =
            std::make_unique<ParcelReceiver>(keys, mac.copy(), root / "staging", client, clock, std::move(hooks));
        // The intervals are set between construction and start(), so the receiver runs with the
        // short ones from its beginning.
        receiver->timing.statusEvery = 100ms;
        receiver->timing.watchEvery = 100ms;
        receiver->start();
    }
    void TearDown() override
    {
        // The hooks hold a pointer to this fixture, so the receiver stops before the members they
        // use are destroyed. A phone still running, say after a failed assertion, is killed and
        // waited for.
        receiver->stop();
        if (phone.state() != QProcess::NotRunning) {
            phone.kill();
            phone.waitForFinished();
        }
    }

    // Starts the phone and asks it for a photo once its card is out.
    DeviceCard askThePhone(const QString& reply)
    {
        QStringList arguments{"ask",
                              "--state",
                              QString::fromStdString((root / "phone").string()),
                              "--relay",
                              relay.url().text(),
                              "--token-file",
                              QString::fromStdString((root / "token").string()),
                              "--to",
                              QString::fromStdString((root / "mac.json").string())};
        // Splitting at blanks makes two arguments of "--answer /x/zdjecie.jpg" and one of
        // "--decline". A path with a blank in it would come apart.
        arguments << reply.split(u' ');
        phone.setProgram(qEnvironmentVariable("PLIVOK_BIN") + QStringLiteral("/plivok-phone"));
        phone.setArguments(arguments);
        phone.start();
        EXPECT_TRUE(phone.waitForStarted());
        // An early exit also ends the wait, so a phone that fails at the start does not cost the
        // full 30 seconds.
        EXPECT_TRUE(test::waitFor([&] { return phone.canReadLine() || phone.state() == QProcess::NotRunning; }, 30s));
        const auto card = Json::decode<DeviceCard>(phone.readLine().trimmed());
        EXPECT_EQ(MacLinka::askablePhones({card}).size(), 1u);
        linka.ask(AskWant::photo, card);
        // Looked at straight after ask(), with no waiting: the tag has to exist before the request
        // has gone up.
        EXPECT_TRUE(linka.tag() && linka.tag()->phase == MacLinka::Phase::sending);
        return card;
    }

    bool phoneSaid(const QByteArray& line)
    {
        // Reading empties the process's buffer and a line may arrive in pieces, so the output is
        // gathered in out and searched as a whole. A line seen once is found again on later calls.
        out += phone.readAllStandardOutput();
        return out.contains(line);
    }

    // A missing tag counts as gone, so waits can compare phases without looking at the optional
    // first.
    MacLinka::Phase phase() const { return linka.tag() ? linka.tag()->phase : MacLinka::Phase::gone; }

    // The order of the members matters: they are built from top to bottom and several refer to
    // earlier ones, as client does to http and linka to post. Destruction runs the other way, so
    // the users go first.
    fs::path root = test::freshFolder("ask");
    test::InProcessRelay relay;
    RelayAccount macAccount = relay.account();
    RelayAccount phoneAccount = relay.account();
    SystemClock clock;
    CurlHttpClient http{clock};
    DirectUploader uploader{http, clock};
    BoxKeys keys = BoxKeys::generate();
    std::shared_ptr<BoxClient> client = std::make_shared<BoxClient>(relay.url(), http, clock);
    DeviceIdentity mac{X25519::PrivateKey::generate()};
    DeviceCard macCard{mac, DeviceKind::mac, u"Mac", relay.url(), keys.box, keys.ownPost};
    // The sender asks for a client by address, so it can reach whichever relay it is pointed to.
    ParcelSender sender{mac.copy(),
                        uploader,
                        root / "outbox",
                        [this](const UrlText& at) { return std::make_shared<BoxClient>(at, http, clock); },
                        {},
                        [this] { return clock.now(); }};
    RelayPost post{sender, macAccount};
    /// The request keeper's own time, so that its deadline can pass at once.
    ManualClock linkaClock;
    // Only linka runs on the manual clock. The sender, the receiver and the relay client keep to
    // real time, so advancing it does not disturb a transfer.
    MacLinka linka{post, linkaClock, root / "scratch"};
    std::unique_ptr<ParcelReceiver> receiver;
    std::vector<QString> landed;
    QProcess phone;
    QByteArray out;
};

} // namespace

TEST_F(PhoneRequest, ThePhotoComesBackAndTheTagIsAnswered)
{
    const auto card = askThePhone("--answer " + QString::fromStdString((root / "zdjecie.jpg").string()));
    ASSERT_TRUE(test::waitFor([&] { return phoneSaid("asked: Zdjęcie na komputer (photo)\n"); }, 30s))
        << out.constData();
    EXPECT_EQ(phase(), MacLinka::Phase::waiting);
    EXPECT_EQ(linka.tag()->phone, bytesOf(card.pub).toByteArray());
    EXPECT_EQ(linka.tag()->phoneName, u"iPhone");

    // The answered phase is awaited before landed and the photo's bytes are looked at.
    ASSERT_TRUE(test::waitFor([&] { return phase() == MacLinka::Phase::answered; }, 30s));
    EXPECT_EQ(landed, std::vector<QString>{"zdjecie.jpg"}); // the answer file itself never lands
    std::ifstream photo(root / "landed" / "zdjecie.jpg");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(photo), {}), "jpeg z telefonu");
    ASSERT_TRUE(test::waitFor([&] { return phone.state() == QProcess::NotRunning; }, 30s));
    EXPECT_EQ(phone.exitCode(), 0) << phone.readAllStandardError().constData();

    // Copied out now, because the tag that holds the share is gone after the next step.
    const QString share = *linka.tag()->share;
    linkaClock.advance(MacLinka::leaveTime);
    EXPECT_FALSE(linka.tag());
    // Exactly one settling is expected, and for this request's share.
    EXPECT_EQ(post.settled, std::vector{share});
}

TEST_F(PhoneRequest, ARefusalShowsOnTheTag)
{
    askThePhone("--decline");
    ASSERT_TRUE(test::waitFor([&] { return phase() == MacLinka::Phase::declined; }, 30s)) << out.constData();
    EXPECT_EQ(linka.tag()->notice, u"Nie teraz");
    EXPECT_TRUE(landed.empty());
    linkaClock.advance(MacLinka::noticeTime);
    // The notice's time only starts the tag falling. It still exists here, or phase() would say
    // gone.
    EXPECT_EQ(phase(), MacLinka::Phase::falling);
}

TEST_F(PhoneRequest, ARequestNobodyAnswersRunsOut)
{
    askThePhone("--ignore");
    ASSERT_TRUE(test::waitFor([&] { return phoneSaid("asked: Zdjęcie na komputer (photo)\n"); }, 30s))
        << out.constData();
    ASSERT_TRUE(test::waitFor([&] { return phone.state() == QProcess::NotRunning; }, 30s));
    // The phone has ended without a reply, yet the tag goes on waiting: its exit alone tells the
    // computer nothing.
    EXPECT_EQ(phase(), MacLinka::Phase::waiting);
    // Five minutes pass at once on linka's clock, and the tag must be gone when advance() returns,
    // as nothing waits for it afterwards.
    linkaClock.advance(std::chrono::seconds{300});
    EXPECT_EQ(phase(), MacLinka::Phase::gone);
    EXPECT_TRUE(landed.empty());
}
