/*
 * Drives a MacLinka through the phases of a request with a clock moved by hand and a post whose
 * sends stay open until the test ends them. Asking parks a send in FakePost::pending; the test
 * then succeeds or fails it, moves the clock or hands in a parcel. The outcome is read from
 * linka.tag(), which is empty once the request has left, and from the shares passed to
 * settleUpload. Order matters: a send has no share to settle until its completion has run.
 */
#include "capsules/MacLinka.h"

#include "base/PrivateFile.h"
#include "capsules/AskWire.h"
#include "tests/capsules/CapsuleFixtures.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace plivok;
using namespace std::chrono_literals;
using Phase = MacLinka::Phase;

namespace {

// Keeps sends open so that a test chooses when and in which order they end. Sends are recorded in
// call order, so pending[1] and titles[1] belong to the second request.
class FakePost final : public AskPost {
public:
    bool ready = true;
    std::vector<Completion<QString>> pending;
    std::vector<QString> titles;
    std::vector<QString> settled;

    bool canSend() const override { return ready; }
    std::optional<RelayAccount> account() const override { return std::nullopt; }
    Task<QString> send(ShareSource source, DeviceCard, QString title, std::optional<RelayAccount>) override
    {
        EXPECT_EQ(source.kind, ItemKind::ask);
        EXPECT_TRUE(AskWire::decode(*PrivateFile::read(source.url)));
        titles.push_back(title);
        // The completion goes to the test while the coroutine sleeps. succeed() wakes it with the
        // share to return, fail() makes the await throw into the caller.
        co_return co_await suspend<QString>([this](Completion<QString> done) { pending.push_back(std::move(done)); });
    }
    void settleUpload(const QString& share) override { settled.push_back(share); }
};

// The defaults describe a phone that can be asked. The public key is one byte repeated, so keyOf()
// with the same number gives the matching sender and pub[0] is enough to tell cards apart.
DeviceCard phone(std::uint8_t key = 1, DeviceKind kind = DeviceKind::iphone, std::optional<bool> asks = true,
                 bool reachable = true)
{
    Key32 pub{};
    pub.fill(key);
    DeviceCard card(pub, kind, u"Telefon");
    // Server, box and post go together: without them the card stands for a phone that no parcel
    // can reach.
    if (reachable) {
        card.server = UrlText::parse(u"https://relay.invalid").value();
        card.box = "box";
        card.post = "post";
    }
    card.asks = asks;
    return card;
}

QByteArray keyOf(std::uint8_t key)
{
    return QByteArray(32, char(key));
}

// Builds the item that carries an answer (declined false) or a refusal (declined true) to the
// request with this id, as a real file that take() can read.
ReceivedParcel::Item reply(const QString& id, bool declined)
{
    const auto source = AskWire::write(AskReply{id, declined}, test::freshFolder("reply"));
    return {source.url, source.name, ItemKind::ask, 60};
}

// The post and the clock are declared first because the MacLinka is built from them and must be
// destroyed before them.
struct Linka {
    FakePost post;
    ManualClock clock;
    MacLinka linka{post, clock, test::freshFolder("scratch")};

    // Dereferences the tag unchecked, so call it only while a request is still shown.
    Phase phase() const { return linka.tag()->phase; }
    // Work that the clock's step queues on the Qt event loop runs before this returns, so the
    // phase can be checked straight away.
    void advance(Duration by)
    {
        clock.advance(by);
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(MacLinka, ARequestWaitsThenRunsOutAndLeaves)
{
    Linka l;
    l.linka.ask(AskWant::photo, phone());
    ASSERT_TRUE(l.linka.tag());
    EXPECT_EQ(l.phase(), Phase::sending);
    EXPECT_EQ(l.post.titles, std::vector<QString>{"Zdjęcie na komputer"});
    // The deadline is fixed when the request is made, not when its send succeeds. No clock time
    // passes during the send here, so 299 s later it still waits and one second more ends it.
    EXPECT_EQ(l.linka.tag()->deadline.seconds - l.linka.tag()->sent.seconds, 300);
    l.post.pending.front().succeed("udzial");
    EXPECT_EQ(l.phase(), Phase::waiting);
    EXPECT_EQ(l.linka.tag()->share, "udzial");
    l.advance(299s);
    EXPECT_EQ(l.phase(), Phase::waiting);
    l.advance(1s);
    EXPECT_EQ(l.phase(), Phase::gone);
    // Running out is silent, while a failed send leaves a notice.
    EXPECT_EQ(l.linka.tag()->notice, std::nullopt);
    // A gone tag stays for a short while before it disappears; 450 ms is enough for that.
    l.advance(450ms);
    EXPECT_FALSE(l.linka.tag());
    EXPECT_EQ(l.post.settled, std::vector<QString>{"udzial"});
}

TEST(MacLinka, NothingIsAskedBeforeParcelsCanGo)
{
    Linka l;
    l.post.ready = false;
    l.linka.ask(AskWant::photo, phone());
    EXPECT_FALSE(l.linka.tag());
}

TEST(MacLinka, AFailedSendShowsItsNoticeThenGoes)
{
    Linka l;
    l.linka.ask(AskWant::file, phone());
    // The send fails before there is a share, so the request ends with a notice and not in the
    // waiting phase.
    l.post.pending.front().fail(std::make_exception_ptr(std::runtime_error("down")));
    EXPECT_EQ(l.phase(), Phase::failed);
    EXPECT_EQ(l.linka.tag()->notice, "Nie doszło");
    l.advance(4s);
    EXPECT_EQ(l.phase(), Phase::gone);
    l.advance(450ms);
    EXPECT_FALSE(l.linka.tag());
}

TEST(MacLinka, AReplacedRequestSettlesItsOwnParcelAndLeavesTheNewOneAlone)
{
    Linka l;
    l.linka.ask(AskWant::photo, phone());
    l.post.pending[0].succeed("pierwszy");
    l.linka.ask(AskWant::video, phone());
    // The first request already had its share, so replacing it settles that share at once.
    EXPECT_EQ(l.post.settled, std::vector<QString>{"pierwszy"});
    // The second request is replaced while its send is still open. Its share is settled later,
    // when the send succeeds, and that must not move the newest tag to waiting.
    l.linka.ask(AskWant::text, phone());
    l.post.pending[1].succeed("drugi");
    l.post.pending[2].fail(std::make_exception_ptr(std::runtime_error("down")));
    EXPECT_EQ(l.post.settled, (std::vector<QString>{"pierwszy", "drugi"}));
    EXPECT_EQ(l.phase(), Phase::failed) << "the newest one failed";
    l.advance(300s);
    EXPECT_FALSE(l.linka.tag()) << "the first request's deadline did nothing to it";
}

TEST(MacLinka, ParcelsAnswerOrRefuseTheRequest)
{
    const ReceivedParcel::Item photo{test::staged("x"), "x.jpg", ItemKind::photo, 1};
    using Items = std::vector<ReceivedParcel::Item>;
    // One parcel and what it should do. A row with no declined value sends the photo alone; the
    // others add a reply file beside it. The landing field is the number of items take() gives
    // back.
    struct Case {
        const char* what;
        bool matchingID;
        std::optional<bool> declined; // nothing: no ask file
        std::uint8_t sender;
        Phase phase;
        std::size_t landing;
    };
    // An answer needs either the asked phone's key or this request's id, while a refusal needs
    // both. In the fourth row device 2 sends the photo and a reply with the right id: the phase
    // becomes answered and one item lands, because the reply file is held back. A refusal lands
    // nothing, not even the photo beside it.
    const Case cases[] = {
        {"any parcel from the asked phone", false, {}, 1, Phase::answered, 1},
        {"a parcel from another device", false, {}, 2, Phase::waiting, 1},
        {"an answer to an older request from the phone", false, false, 1, Phase::answered, 1},
        {"an answer naming this request from elsewhere", true, false, 2, Phase::answered, 1},
        {"a refusal", true, true, 1, Phase::declined, 0},
        {"a refusal from another device", true, true, 2, Phase::waiting, 0},
        {"a refusal of another request", false, true, 1, Phase::waiting, 0},
    };
    for (const auto& [what, matchingID, declined, sender, phase, landing] : cases) {
        Linka l;
        l.linka.ask(AskWant::photo, phone(1));
        l.post.pending.front().succeed("s");
        Items items{photo};
        if (declined)
            items.push_back(reply(matchingID ? l.linka.tag()->note.id : randomID(), *declined));
        EXPECT_EQ(l.linka.take(items, keyOf(sender)).size(), landing) << what;
        EXPECT_EQ(l.phase(), phase) << what;
    }
}

// A request, unlike a reply, has no tag here to match, and its file must still be kept from
// landing as an ordinary item.
TEST(MacLinka, ARequestToThisComputerLandsNothing)
{
    Linka l;
    const auto source = AskWire::write(AskNote{randomID(), "a", AskWant::photo, 300, {}}, test::freshFolder("ask"));
    EXPECT_TRUE(l.linka.take({{source.url, source.name, ItemKind::ask, 60}}, keyOf(1)).empty());
}

TEST(MacLinka, ALeavingTagIsNotSettledAgain)
{
    Linka l;
    l.linka.ask(AskWant::photo, phone());
    // The answer comes while the send is still open, so at this point there is no share to settle.
    l.linka.markAnswered();
    EXPECT_EQ(l.phase(), Phase::answered);
    l.linka.settle(Phase::declined);
    EXPECT_EQ(l.phase(), Phase::answered);
    l.post.pending.front().succeed("late");
    EXPECT_EQ(l.post.settled, std::vector<QString>{"late"}) << "posted after it was answered";
    l.advance(450ms);
    EXPECT_FALSE(l.linka.tag());
}

// An unset asks counts as a no, the same as false. Of the seven cards, 1 and 3 pass, an iPhone and
// an iPad, and they keep their order.
TEST(MacLinka, OnlyReachablePhonesThatAcceptRequestsAreAskable)
{
    const std::vector<DeviceCard> cards = {
        phone(1),
        phone(2, DeviceKind::mac),
        phone(3, DeviceKind::ipad),
        phone(4, DeviceKind::iphone, false),
        phone(5, DeviceKind::iphone, std::nullopt),
        phone(6, DeviceKind::iphone, true, false),
        phone(7, DeviceKind::agent),
    };
    std::vector<std::uint8_t> kept;
    for (const auto& card : MacLinka::askablePhones(cards))
        kept.push_back(card.pub[0]);
    EXPECT_EQ(kept, (std::vector<std::uint8_t>{1, 3}));
}
