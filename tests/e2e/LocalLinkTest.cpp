// The local link end to end on loopback: the listener as the Mac runs it, the stand-in phone as a real
// program, and the kit's own sending side for a batch no phone would type out.

#include "kit/link/Pairing.h"
#include "kit/link/PairingLink.h"
#include "kit/link/PlivListener.h"
#include "kit/link/Uplink.h"
#include "kit/model/FileNames.h"
#include "tests/e2e/PhoneLots.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

using namespace plivok;
using namespace std::chrono_literals;

namespace {

// Runs a listener that knows one device key and collects what it reports. Arrivals go to received
// and finished sessions to sessions, both under the lock; tests wait for a session to be counted
// before they look at the items.
class LocalLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlivListener::Setup setup;
        // The listener holds this key alone, so a link made with another secret fails in the
        // handshake.
        setup.devices = {key};
        setup.staging = root / "staging";
        setup.loopbackOnly = true;
        // Gives a file its final place and returns that path; a text has no file and returns
        // nothing.
        setup.onReceive = [this](ReceivedItem item) -> std::optional<std::filesystem::path> {
            std::optional<std::filesystem::path> moved;
            if (item.file) {
                std::filesystem::create_directories(downloads);
                // Picks a name that is still free in downloads, so a second file with the same
                // name does not replace the first.
                moved = FileNames::unique(item.header.name, downloads);
                // Staging and downloads lie under one root, which lets a plain rename do the move;
                // it would fail between file systems.
                std::filesystem::rename(*item.file, *moved);
            }
            std::lock_guard hold{lock};
            // Comes last because the item is moved from here, and its header and file are needed
            // above.
            received.push_back(std::move(item));
            return moved;
        };
        setup.onStats = [this](const TransferStats& stats) {
            std::lock_guard hold{lock};
            sessions.push_back(stats);
        };
        listener = std::make_unique<PlivListener>(std::move(setup), listenerClock);
        port = test::run(listener->start());
    }

    // Takes the lock itself, and std::mutex is not recursive, so a test must call this before it
    // holds the lock.
    std::size_t sessionCount() const
    {
        std::lock_guard hold{lock};
        return sessions.size();
    }

    std::filesystem::path root = test::freshFolder("link");
    std::filesystem::path downloads = root / "downloads";
    QByteArray secret = Pairing::newKey();
    QString deviceID = Pairing::newID();
    // Built from the id and the secret above, which therefore have to be declared first.
    DeviceKey key = DeviceKey::device(deviceID, secret);
    SystemClock listenerClock;
    mutable std::mutex lock;
    std::vector<ReceivedItem> received;
    std::vector<TransferStats> sessions;
    // Declared after the lock, the lists and the clock, so it is destroyed before the things its
    // callbacks use.
    std::unique_ptr<PlivListener> listener;
    std::uint16_t port = 0;
};

} // namespace

TEST_F(LocalLink, ThePhoneTellsItsThrowAsASendLot)
{
    const auto file = root / "zdjecie.jpg";
    std::ofstream(file, std::ios::binary) << std::string(300'000, 'j');
    const PairingLink link{secret, QStringLiteral("Laptop Ani"), deviceID, Pairing::newID()};
    // The same throw is told in two languages, chosen by the locale the phone is started with.
    const test::LotWording wordings[] = {
        {"pl_PL.UTF-8", "2 rzeczy", "Szyfruję…", "Przygotowuję", "Wysyłam", "Wysyłam, ", " procent", "Wysłano"},
        {"en_US.UTF-8", "2 items", "Encrypting…", "Preparing", "Sending", "Sending, ", " percent", "Sent"},
    };
    for (const auto& words : wordings) {
        QProcess phone;
        test::startPhone(phone,
                         {QStringLiteral("--lots"), QStringLiteral("--address"),
                          QStringLiteral("127.0.0.1:%1").arg(port), QString::fromStdString(file.string()),
                          QStringLiteral("--text"), QStringLiteral("  cześć,\n\tto ja  ")},
                         words.language);
        phone.write(link.url().text().toUtf8() + "\n");
        phone.closeWriteChannel();
        ASSERT_TRUE(test::waitFor([&] { return phone.state() == QProcess::NotRunning; }, 60s));
        ASSERT_EQ(phone.exitCode(), 0) << phone.readAllStandardError().constData();
        const auto [lots, rest] = test::PhoneLots::of(phone.readAllStandardOutput());
        // What is left after the lot lines is the closing summary, which stays in English under
        // the Polish locale too.
        EXPECT_EQ(rest, QByteArrayList{"sent 2 items"}) << words.language;
        ASSERT_FALSE(lots.empty()) << words.language;

        // The job id is new for each throw, so it is read from the first line and then expected in
        // the states that follow.
        const auto job = lots[0]["lot"]["job"].get<std::string>();
        EXPECT_TRUE(QRegularExpression("^rzut-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")
                        .match(QString::fromStdString(job))
                        .hasMatch())
            << job;
        // The excerpt is the text with its ends trimmed and inner white space folded: the line
        // break and tab after the comma become one space. The count in what covers the file and
        // the text together.
        EXPECT_EQ(lots[0], (nlohmann::json{{"lot",
                                            {{"job", job},
                                             {"route", "mac"},
                                             {"to", "Laptop Ani"},
                                             {"letter", "L"},
                                             {"symbol", "laptopcomputer"},
                                             {"what", words.what},
                                             {"excerpt", "cześć, to ja"}}}}));
        test::expectStates(lots, job, words, "delivered");
    }
}

TEST_F(LocalLink, ThePhoneThrowsAFileAndATextFromItsPairingLink)
{
    const auto file = root / "raport.pdf";
    std::string body(700'000, '\0');
    // The bytes run 0, 31, 62 up to 248, then 26, and repeat after 253 steps. As 253 is odd,
    // neighbouring blocks of a power-of-two size differ, so a swapped or repeated block would show
    // in the comparison.
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = char(i * 31 % 253);
    std::ofstream(file, std::ios::binary) << body;

    const PairingLink link{secret, QStringLiteral("Mac"), deviceID, Pairing::newID()};
    QProcess phone;
    phone.setProgram(qEnvironmentVariable("PLIVOK_BIN") + QStringLiteral("/plivok-phone"));
    phone.setArguments({QStringLiteral("--address"), QStringLiteral("127.0.0.1:%1").arg(port),
                        QString::fromStdString(file.string()), QStringLiteral("--text"), QStringLiteral("cześć")});
    phone.start();
    ASSERT_TRUE(phone.waitForStarted());
    phone.write(link.url().text().toUtf8() + "\n");
    phone.closeWriteChannel();
    ASSERT_TRUE(test::waitFor([&] { return phone.state() == QProcess::NotRunning; }, 60s));
    EXPECT_EQ(phone.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(phone.exitCode(), 0) << phone.readAllStandardError().constData();
    EXPECT_EQ(phone.readAllStandardOutput(), "sent 2 items\n");
    // Progress goes to standard error. The message of the exit code check reads that stream only
    // if the check fails, so on success it is still complete here.
    EXPECT_TRUE(phone.readAllStandardError().endsWith("100%\n"));

    // The phone's exit does not mean that the listener has reported the session, so wait for its
    // stats first, and take the lock only afterwards.
    ASSERT_TRUE(test::waitFor([&] { return sessionCount() == 1; }));
    std::lock_guard hold{lock};
    ASSERT_EQ(received.size(), 2u);
    std::ifstream landed(downloads / "raport.pdf", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(landed), {}), body);
    // Items arrive in the order of the arguments: the file first, then the text.
    EXPECT_EQ(received[1].text, QStringLiteral("cześć"));
    EXPECT_EQ(sessions.front().items, 2);
}

TEST_F(LocalLink, ThePhoneRefusesAMissingOrForeignLink)
{
    // Exit code 2 means there was no usable link and nothing was tried; 1 means the throw began
    // and failed.
    const struct {
        const char* what;
        QByteArray input;
        int code;
    } cases[] = {
        {"no link", "", 2},
        {"not a pairing link", "vesmarick://card?k=x\n", 2},
        // A key the listener does not hold: the handshake fails and nothing lands.
        {"another key",
         PairingLink{Pairing::newKey(), QStringLiteral("Mac"), deviceID, std::nullopt}.url().text().toUtf8(), 1},
    };
    for (const auto& row : cases) {
        QProcess phone;
        phone.setProgram(qEnvironmentVariable("PLIVOK_BIN") + QStringLiteral("/plivok-phone"));
        phone.setArguments({QStringLiteral("--lots"), QStringLiteral("--address"),
                            QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--text"), "x"});
        phone.start();
        ASSERT_TRUE(phone.waitForStarted());
        phone.write(row.input);
        // Ends the input. The first row sends nothing and the last has no line break, so here the
        // end of the stream has to do.
        phone.closeWriteChannel();
        ASSERT_TRUE(test::waitFor([&] { return phone.state() == QProcess::NotRunning; }, 60s)) << row.what;
        EXPECT_EQ(phone.exitCode(), row.code) << row.what;
        // Without a link there is no throw to tell; a refused one ends as not delivered.
        const auto lots = test::PhoneLots::of(phone.readAllStandardOutput()).lots;
        if (row.code == 2) {
            EXPECT_TRUE(lots.empty()) << row.what;
            continue;
        }
        // Three lines are expected: the lot itself, preparing, and failed. There is no sending
        // state, because the handshake never succeeds.
        ASSERT_EQ(lots.size(), 3u) << row.what;
        EXPECT_EQ(lots[1]["state"], (nlohmann::json{{"phase", "preparing"}}));
        EXPECT_EQ(lots[2],
                  (nlohmann::json{
                      {"job", lots[0]["lot"]["job"]}, {"state", {{"phase", "failed"}}}, {"status", "Nie doszło"}}));
    }
    // Checked once after the loop, so it covers the three rows together.
    std::lock_guard hold{lock};
    EXPECT_TRUE(received.empty());
}

TEST_F(LocalLink, ABatchOfAHundredThousandEmptyItemsCompletes)
{
    // The phone reads its acknowledgements only after the whole batch: the Mac must not stop reading
    // while they pile up.
    constexpr int count = 100'000;
    std::vector<OutgoingItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        items.push_back(OutgoingItem::text(QString(), QStringLiteral("t")));
    SystemClock clock;
    // Uses the fixture's own key, so the listener accepts the batch. The long limit leaves room
    // for the hundred thousand items.
    test::run(Uplink::send(std::move(items), Uplink::Endpoint{QStringLiteral("127.0.0.1"), port}, key, clock), 240s);

    ASSERT_TRUE(test::waitFor([&] { return sessionCount() == 1; }));
    std::lock_guard hold{lock};
    EXPECT_EQ(received.size(), std::size_t(count));
    // The whole batch has to count as one session, not be split over several.
    EXPECT_EQ(sessions.front().items, count);
    // Positions count from zero, so the last item is 99,999 of 100,000. Finding it at the back
    // also shows that the order held to the end.
    EXPECT_EQ(received.back().header.batch, (BatchPosition{count - 1, count, 0}));
}
