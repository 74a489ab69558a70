/*
 * Drives the Reruvu model inside a ModelRig, which supplies a scripted console server, a clock
 * moved by hand, stores for the key and secrets, and switches for screen, sleep and seat events. A
 * test first sets the faults it needs, then calls make() to start the model or open() to start it
 * and log in, since loading begins there. Clock steps and events then drive the model, and
 * settle() lets the started work finish before the state and the recorded requests are compared.
 * Races are staged by holding a request, a prompt, a load or a key's making, changing the model
 * meanwhile, and then releasing it.
 */
#include "kit/console/Reruvu.h"

#include "base/Await.h"
#include "kit/console/OperatorPrompt.h"

#include "tests/kit/console/ModelRig.h"
#include "tests/kit/console/RwFixtures.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QUrl>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace std::chrono_literals;
using test::ConsoleServer;
using test::ModelRig;
using Kind = ReruvuStan::Kind;
using Ekran = ReruvuEkran;

std::string bodyOf(const char* fixture)
{
    return test::rwFixture(fixture).toStdString();
}

// Builds the link that proposes a server. The address is percent-encoded so that its own
// punctuation cannot end the u parameter, and the key uses the URL alphabet of base64, which has
// no "+" or "/".
QString linkTo(const ReruvuSerwer& server)
{
    return QString::fromUtf8("vesmarick://reruvu?u=" + QUrl::toPercentEncoding(server.url.text())
                             + "&s=" + QByteArray(server.klucz).toBase64(QByteArray::Base64UrlEncoding));
}

// Asks the same function that the model uses for its reason, so these tests check which error is
// shown and not its wording.
QString unreadableText()
{
    return reruvuErrorText(std::make_exception_ptr(KluczBlad(KluczBlad::Case::nieczytelny)), false);
}

TEST(Reruvu, StartsFromWhatIsStored)
{
    {
        // A plain ModelRig starts with a key and a server stored; ModelRig(false) leaves the
        // server out.
        ModelRig rig;
        rig.make();
        EXPECT_EQ(rig.model->stan(), ReruvuStan::zamkniety({}));
        EXPECT_EQ(rig.model->ekran(), Ekran::teraz);
        EXPECT_EQ(rig.model->lancuch().kind, ReruvuLancuch::Kind::niesprawdzony);
        EXPECT_FALSE(rig.model->teraz());
        EXPECT_TRUE(rig.model->hasKeyAndServer());
    }
    {
        ModelRig rig(false);
        rig.make();
        EXPECT_EQ(rig.model->stan().kind, Kind::bezSerwera);
        rig.model->close("Zamknięty ręcznie.");
        EXPECT_EQ(rig.model->stan().kind, Kind::bezSerwera) << "a close keeps what is missing";
        // The close is counted even though the state stayed as it was.
        EXPECT_EQ(rig.model->pokolenie(), 1);
    }
    {
        // A damaged stored server is no server.
        ModelRig rig(false);
        // The item has an address but no server key, so it cannot be read as a server. Unlike a
        // locked store, which leads to kluczNieczytelny, this leads to bezSerwera.
        rig.secrets.write("{\"url\":\"https://x\"}", "reruvu.serwer");
        rig.make();
        EXPECT_EQ(rig.model->stan().kind, Kind::bezSerwera);
    }
}

TEST(Reruvu, AKeyThatCannotBeReadIsSaidAndLookedForAgainUntilTheKeyringUnlocks)
{
    ModelRig rig;
    // Set before make(), because the model loads the key as it starts.
    rig.keyStoreLocked = true;
    rig.make();
    const auto reason = reruvuErrorText(std::make_exception_ptr(KluczBlad(KluczBlad::Case::nieczytelny)), false);
    EXPECT_EQ(rig.model->stan(), (ReruvuStan{Kind::kluczNieczytelny, reason}));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(rig.model->klucz());

    // Neither a close nor a new server takes it for "no key".
    rig.model->close("Zamknięty ręcznie.");
    // Accepting a server works out the state anew. With the key still unread it has to stay
    // kluczNieczytelny; bezKlucza would invite the operator to make a second key beside the one
    // that is locked away.
    rig.model->setPropozycja(rig.console.server());
    rig.model->acceptProposedServer();
    EXPECT_EQ(rig.model->stan().kind, Kind::kluczNieczytelny);
    test::run(rig.model->retryKey());
    EXPECT_EQ(rig.model->stan().kind, Kind::kluczNieczytelny) << "still locked";

    rig.keyStoreLocked = false;
    // One keyRetry interval is enough for the model to look again by itself, without a call to
    // retryKey.
    rig.clock.advance(Reruvu::keyRetry);
    rig.settle();
    EXPECT_EQ(rig.model->stan(), ReruvuStan::zamkniety({}));
    ASSERT_TRUE(rig.model->klucz());
    test::run(rig.model->open());
    EXPECT_EQ(rig.model->stan().kind, Kind::otwarty);
}

TEST(Reruvu, AServerThatCannotBeReadIsNoAbsentServerAndItsHeadOutlivesALink)
{
    ModelRig rig(false);
    // A store in which chosen names cannot be read. The test writes through inner, which goes past
    // the lock, so the items exist but the model is refused them.
    test::PartlyLockedStore store;
    store.inner.write(rig.console.server().toJson(), "reruvu.serwer");
    store.inner.write(R"({"n":40,"skrot":"ab"})", "reruvu.glowa");
    store.locked = {"reruvu.serwer", "reruvu.glowa"};
    rig.make(&store);
    EXPECT_EQ(rig.model->stan(), (ReruvuStan{Kind::kluczNieczytelny, unreadableText()}));
    EXPECT_FALSE(rig.model->serwer());

    // The server's own link, handed over while the stored server is unknown, waits for it.
    EXPECT_TRUE(rig.model->handleLink(linkTo(rig.console.server())));
    EXPECT_FALSE(rig.model->propozycja());
    rig.clock.advance(Reruvu::keyRetry);
    rig.settle();
    EXPECT_EQ(rig.model->stan().kind, Kind::kluczNieczytelny) << "still locked";

    store.locked.clear();
    rig.clock.advance(Reruvu::keyRetry);
    rig.settle();
    EXPECT_EQ(rig.model->stan(), ReruvuStan::zamkniety({}));
    EXPECT_EQ(rig.model->serwer(), rig.console.server());
    EXPECT_FALSE(rig.model->propozycja()) << "the link named the server in use";
    // The head is removed when another server is accepted. It has survived because the locked
    // server was not taken for a missing one and the link to it led to no change.
    EXPECT_TRUE(store.inner.load("reruvu.glowa"));

    // Another server's link that waited is proposed once the stored server is known.
    ModelRig other(false);
    test::PartlyLockedStore otherStore;
    otherStore.inner.write(other.console.server().toJson(), "reruvu.serwer");
    otherStore.locked = {"reruvu.serwer"};
    other.make(&otherStore);
    EXPECT_TRUE(other.model->handleLink(linkTo(rig.console.server())));
    otherStore.locked.clear();
    // retryKey reads the server again as well as the key: the server was the locked item here, and
    // both it and the waiting link are settled by this one call.
    test::run(other.model->retryKey());
    EXPECT_EQ(other.model->serwer(), other.console.server());
    EXPECT_EQ(other.model->propozycja(), rig.console.server());
}

TEST(Reruvu, AStoredKeyThatDoesNotLoadIsReplacedOnlyOnTheOperatorsWord)
{
    ModelRig rig;
    // A damaged item gives niePasuje, which waiting cannot mend. That is why the state is the same
    // after a full keyRetry interval, and why replacing is offered at once.
    rig.keyDamaged = true;
    rig.make();
    const auto reason = reruvuErrorText(std::make_exception_ptr(KluczBlad(KluczBlad::Case::niePasuje)), false);
    EXPECT_EQ(rig.model->stan(), (ReruvuStan{Kind::kluczNieczytelny, reason}));
    EXPECT_TRUE(rig.model->kluczDoZastapienia());
    rig.clock.advance(Reruvu::keyRetry);
    rig.settle();
    EXPECT_EQ(rig.model->stan().kind, Kind::kluczNieczytelny);
    EXPECT_EQ(rig.replaced + rig.made, 0) << "nothing is made by itself";

    test::run(rig.model->replaceKey());
    EXPECT_EQ(rig.replaced, 1);
    EXPECT_EQ(rig.model->stan(), ReruvuStan::zamkniety({}));
    EXPECT_FALSE(rig.model->kluczDoZastapienia());
    // Calling it again is harmless: once a key has loaded there is nothing to replace, and the
    // rig's counter stays at 1.
    test::run(rig.model->replaceKey());
    EXPECT_EQ(rig.replaced, 1) << "nothing to replace any more";

    // A keyring that is merely locked is never offered for a new key.
    ModelRig locked;
    locked.keyStoreLocked = true;
    locked.make();
    EXPECT_FALSE(locked.model->kluczDoZastapienia());
    test::run(locked.model->replaceKey());
    EXPECT_EQ(locked.replaced, 0);
}

// A key that may come back is looked for again by itself; one that never will is not, and every key that
// stands on a chip may give way to a new one on the operator's word.
TEST(Reruvu, EachKeyThatCannotBeReadIsLookedForOnlyWhileItMayComeBack)
{
    // mayComeBack says whether the model goes on looking for the key by itself, and replaceable
    // whether replaceKey may make a new one. The two are independent: a locked keyring has just
    // the first, a key that does not match just the second, and an absent or refusing chip has
    // both.
    struct Row {
        KluczBlad::Case failure;
        bool mayComeBack;
        bool replaceable;
    };
    const Row rows[] = {
        {KluczBlad::Case::nieczytelny, true, false},      // a locked keyring
        {KluczBlad::Case::brakSecureEnclave, true, true}, // a chip that is away
        {KluczBlad::Case::uszkodzony, true, true},        // a chip that refuses the key
        {KluczBlad::Case::niePasuje, false, true},        // a cleared chip, a damaged item
    };
    for (const auto& row : rows) {
        const auto name = KluczBlad::name(row.failure);
        ModelRig rig;
        rig.loadFails = row.failure;
        rig.make();
        ASSERT_EQ(rig.model->stan().kind, Kind::kluczNieczytelny) << name;
        EXPECT_FALSE(rig.model->stan().powod.isEmpty()) << name;
        EXPECT_EQ(rig.model->kluczMozeWrocic(), row.mayComeBack) << name;
        EXPECT_EQ(rig.model->kluczDoZastapienia(), row.replaceable) << name;
        // Taken after the start's own load, so that a higher count later can come only from the
        // retries that the three clock steps set off.
        const int loads = rig.loads;
        for (int i = 0; i < 3; ++i) {
            rig.clock.advance(Reruvu::keyRetry);
            rig.settle();
        }
        EXPECT_EQ(rig.loads > loads, row.mayComeBack) << name;
        EXPECT_EQ(rig.made + rig.replaced, 0) << name << ": nothing is made by itself";

        // Called for the rows that are not replaceable too, where it has to change nothing: for
        // nieczytelny the counter stays 0 and the face remains.
        test::run(rig.model->replaceKey());
        EXPECT_EQ(rig.replaced, row.replaceable ? 1 : 0) << name;
        EXPECT_EQ(rig.model->stan().kind, row.replaceable ? Kind::zamkniety : Kind::kluczNieczytelny) << name;
    }
}

// A login that the key or its chip refuses reads the key again: where it no longer loads, its own face and
// the way to a new key come at once rather than after a restart.
TEST(Reruvu, ALoginTheChipRefusesShowsTheKeysOwnFaceAtOnce)
{
    using Case = KluczBlad::Case;
    // The text for the face of an unreadable key, made with the login flag off; the last part of
    // this test uses the flag on, as the failure belongs to the login there.
    const auto text = [](Case which) { return reruvuErrorText(std::make_exception_ptr(KluczBlad(which)), false); };
    struct Row {
        const char* what;
        Case refusal;
        std::optional<Case> reloaded; // what loading the key says afterwards; nothing when it loads
        QString reason;
        bool mayComeBack;
    };
    const Row rows[] = {
        {"a cleared chip", Case::uniewazniony, Case::niePasuje, text(Case::niePasuje), false},
        {"a chip gone away", Case::brakSecureEnclave, Case::brakSecureEnclave, text(Case::brakSecureEnclave), true},
        {"a chip that refuses", Case::uszkodzony, Case::uszkodzony,
         "Układ TPM tego komputera odpowiada, ale nie wydaje klucza Reruvu.", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ModelRig rig;
        rig.make();
        // Both faults are set after make(), so the first load succeeds. The login then meets the
        // refusal, which makes the model load the key again, and that second load is what
        // loadFails answers.
        rig.chip->refusal = row.refusal;
        rig.loadFails = row.reloaded;
        test::run(rig.model->open());
        EXPECT_EQ(rig.model->stan(), (ReruvuStan{Kind::kluczNieczytelny, row.reason}));
        EXPECT_FALSE(rig.model->klucz());
        EXPECT_FALSE(rig.model->hasKeyAndServer());
        EXPECT_TRUE(rig.model->kluczDoZastapienia());
        EXPECT_EQ(rig.model->kluczMozeWrocic(), row.mayComeBack);
        // The signature is made before the request is sent, so a refusing chip means that the
        // server hears nothing.
        EXPECT_TRUE(rig.seen("/v1/wejscie").empty());

        // loadFails is still set while the new key is made, so the model has to take the key from
        // the making itself and not from one more load.
        rig.chip->refusal.reset();
        test::run(rig.model->replaceKey());
        EXPECT_EQ(rig.model->stan(), ReruvuStan::zamkniety({}));
        test::run(rig.model->open());
        EXPECT_EQ(rig.model->stan().kind, Kind::otwarty);
    }

    // A chip that answers again by the time the key is read keeps the key: the login's failure is said.
    ModelRig rig;
    rig.make();
    // loadFails stays unset here, so the reload after the refusal succeeds. The state is then
    // zamkniety with the login's reason, and not kluczNieczytelny.
    rig.chip->refusal = Case::brakSecureEnclave;
    test::run(rig.model->open());
    EXPECT_EQ(rig.model->stan(), ReruvuStan::zamkniety(reruvuErrorText(
                                     std::make_exception_ptr(KluczBlad(Case::brakSecureEnclave)), true)));
    EXPECT_TRUE(rig.model->klucz());
}

// The error a task ended with; nothing while it runs, a null pointer when it succeeded.
Task<void> recordEnd(Task<void> task, std::optional<std::exception_ptr>& end)
{
    // end is a reference held across suspensions, so the caller's variable has to outlive the
    // spawned task. The task itself is a parameter by value and lives in this coroutine's frame.
    try {
        co_await std::move(task);
        end = nullptr;
    } catch (...) {
        end = std::current_exception();
    }
}

// A PIN or passphrase that is wrong, or locked out by the chip, would keep the console shut for good: a new
// key in the old one's place is offered, on the operator's word and for that key alone.
TEST(Reruvu, ARefusedSecretOffersANewKeyInTheOldOnesPlace)
{
    using Case = KluczBlad::Case;
    const struct {
        Case refusal;
        bool offered;
    } rows[] = {{Case::zlySekret, true}, {Case::zablokowany, true}, {Case::odmowa, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(KluczBlad::name(row.refusal));
        ModelRig rig;
        rig.make();
        rig.chip->refusal = row.refusal;
        test::run(rig.model->open());
        EXPECT_EQ(rig.model->stan().kind, Kind::zamkniety);
        EXPECT_EQ(rig.model->sekretOdrzucony(), row.offered);
        // Also called after odmowa, a prompt the operator declined, where it must not touch a key
        // that still works.
        test::run(rig.model->replaceKey());
        EXPECT_EQ(rig.replaced, row.offered ? 1 : 0);
        if (!row.offered)
            continue;
        // The public key travels with the request to replace. The maker can thus drop that one key
        // and leave alone a different one that has been stored since.
        EXPECT_EQ(rig.givenUp, (std::vector<std::optional<QByteArray>>{rig.chip->pub()}))
            << "only the key that was refused is given up";
        EXPECT_EQ(rig.model->stan(), ReruvuStan::zamkniety({}));
        EXPECT_FALSE(rig.model->sekretOdrzucony());
    }
}

// While a key is made in place of one that cannot be read, the stored one is not looked for; if it came
// back meanwhile, the making writes nothing and the key shows its own face.
TEST(Reruvu, AKeyThatComesBackWhileItsReplacementIsMadeKeepsItsPlace)
{
    ModelRig rig;
    rig.loadFails = KluczBlad::Case::brakSecureEnclave;
    rig.make();
    ASSERT_EQ(rig.model->stan().kind, Kind::kluczNieczytelny);
    // The making waits until releaseMake, and replaceFails then lets it end with zapisany, which
    // stands for finding the stored key usable after all.
    rig.holdMake = true;
    rig.replaceFails = KluczBlad::Case::zapisany;
    std::optional<std::exception_ptr> ended;
    rig.spawn(recordEnd(rig.model->replaceKey(), ended));
    ASSERT_TRUE(test::waitFor([&] { return rig.model->robiKlucz(); }));

    rig.loadFails.reset(); // the chip answers again
    // From here a retry would succeed and change the state. Three intervals pass without a load,
    // so the retry is suspended as long as robiKlucz() is true.
    const auto loads = rig.loads;
    rig.clock.advance(Reruvu::keyRetry * 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.loads, loads) << "no retry while the key is made";
    EXPECT_EQ(rig.model->stan().kind, Kind::kluczNieczytelny);

    rig.releaseMake.succeed();
    ASSERT_TRUE(test::waitFor([&] { return ended.has_value(); }));
    // The optional is set and holds a null pointer, which means that replaceKey ended without an
    // error: it handles zapisany itself by loading the stored key.
    EXPECT_FALSE(*ended) << "nothing to tell: the key is back";
    EXPECT_EQ(rig.model->stan(), ReruvuStan::zamkniety({}));
    ASSERT_TRUE(rig.model->klucz());
    EXPECT_EQ(rig.model->klucz()->pub(), rig.chip->pub());
}

TEST(Reruvu, MakesOneKeyAtATimeWhoeverAsks)
{
    ModelRig rig(false);
    // No stored key at all, which is bezKlucza and not kluczNieczytelny. The rig has no server
    // either, so bezSerwera is what remains once the key is made.
    rig.storedKey = nullptr;
    rig.make();
    ASSERT_EQ(rig.model->stan().kind, Kind::bezKlucza);
    rig.holdMake = true;
    int told = 0;
    QObject::connect(rig.model.get(), &Reruvu::robiKluczChanged, [&] { ++told; });
    rig.spawn(rig.model->makeKey());
    ASSERT_TRUE(test::waitFor([&] { return rig.releaseMake.waiting(); }));
    EXPECT_TRUE(rig.model->robiKlucz());
    // This call has to return while the first making is still held; one that waited for it could
    // not finish, because releaseMake comes later.
    test::run(rig.model->makeKey());
    EXPECT_EQ(rig.made, 1) << "the second call began no second key";
    rig.releaseMake.succeed();
    rig.settle();
    EXPECT_FALSE(rig.model->robiKlucz());
    // Told once when the making began and once when it ended; the second call adds no signal of
    // its own.
    EXPECT_EQ(told, 2);
    EXPECT_EQ(rig.model->stan().kind, Kind::bezSerwera);
}

TEST(Reruvu, NothingIsOfferedWhileTheKeyLoadsAndALateLoadKeepsAKeyJustMade)
{
    ModelRig rig;
    rig.keyStoreLocked = true;
    rig.make();
    ASSERT_EQ(rig.model->stan().kind, Kind::kluczNieczytelny);
    // Set after make(), so the load at the start is not affected and just the one begun by
    // retryKey waits.
    rig.holdLoad = true;
    rig.spawn(rig.model->retryKey());
    ASSERT_TRUE(test::waitFor([&] { return rig.releaseLoad.waiting(); }));
    test::run(rig.model->makeKey());
    ASSERT_TRUE(rig.model->klucz());
    EXPECT_EQ(rig.model->klucz()->pub(), rig.chip->pub());

    rig.keyStoreLocked = false;
    // A different key is put in the store before the held load goes on. If the model took the late
    // result, pub() would change from the chip's key to this one.
    rig.storedKey = std::make_shared<test::MemoryKey>();
    rig.releaseLoad.succeed();
    rig.settle();
    EXPECT_EQ(rig.model->klucz()->pub(), rig.chip->pub()) << "the key made stays";
    EXPECT_EQ(rig.model->stan(), ReruvuStan::zamkniety({}));

    // Before its start ends the model says nothing is missing: no key face, no server face.
    EXPECT_EQ(ReruvuStan{}.kind, Kind::otwiera);
}

TEST(Reruvu, EqualValuesTellNobody)
{
    ModelRig rig;
    rig.make();
    int stan = 0;
    int puls = 0;
    int klient = 0;
    QObject::connect(rig.model.get(), &Reruvu::stanChanged, [&] { ++stan; });
    QObject::connect(rig.model.get(), &Reruvu::pulsChanged, [&] { ++puls; });
    QObject::connect(rig.model.get(), &Reruvu::klientChanged, [&] { ++klient; });
    // The model is already closed with no reason, so the new state equals the old one and
    // stanChanged stays silent. The other two signals fire on each write, equal or not.
    rig.model->close({});
    EXPECT_EQ(stan, 0) << "zamkniety(\"\") over zamkniety(\"\")";
    EXPECT_EQ(puls, 1) << "screen records tell of every write";
    EXPECT_EQ(klient, 1) << "and so does the client";
    rig.model->close("Zamknięty ręcznie.");
    EXPECT_EQ(stan, 1);
}

TEST(Reruvu, ScreensKnowTheirRawNames)
{
    EXPECT_EQ(ReruvuEkrany::fromRawName(u"teraz"), Ekran::teraz);
    // Raw names are matched with their case, so a capital letter gives no screen.
    EXPECT_EQ(ReruvuEkrany::fromRawName(u"Teraz"), std::nullopt);
    EXPECT_EQ(ReruvuEkrany::fromRawName(u"zespol"), Ekran::zespol);
    EXPECT_EQ(ReruvuEkrany::all.size(), 9u);
    EXPECT_EQ(ReruvuEkrany::title(Ekran::nazwy), "Nazwy użytkowników");
}

TEST(Reruvu, OpeningLogsInRefreshesAndChecksTheChain)
{
    ModelRig rig;
    rig.answer("/v1/teraz", {200, bodyOf("teraz-1h.json")});
    rig.open();
    EXPECT_EQ(rig.model->ja()->imie, "Ala");
    EXPECT_EQ(rig.model->adresPlivu(), "https://relay.example");
    EXPECT_EQ(rig.model->right(Ekran::dziennik), "tak");
    EXPECT_TRUE(rig.model->teraz());
    // One signature covers the whole opening: the five requests below share the login's session.
    EXPECT_EQ(rig.chip->signatures, 1);
    const auto seen = rig.console.seen();
    std::vector<std::string> targets;
    for (const auto& request : seen)
        targets.push_back(request.target);
    // The order is fixed: login, the current screen's record, the pulse, the waiting commands, and
    // then the check of the log from its first entry.
    EXPECT_EQ(targets, (std::vector<std::string>{"/v1/wejscie", "/v1/teraz?okres=1h", "/v1/puls", "/v1/polecenia",
                                                 "/v1/dziennik/lancuch?od=1"}));
    // The result carries the time of the check. The rig's clock moves only by hand, so it can be
    // compared exactly.
    EXPECT_EQ(rig.model->lancuch(), ReruvuLancuch::caly(0, rig.clock.now()));
}

TEST(Reruvu, EachScreenAsksForItsOwnRecordThenThePulseAndTheWaitingCommands)
{
    ModelRig rig;
    // A null body is a valid "no record" for these five, so their screens refresh without a
    // message.
    for (const auto* path : {"/v1/ruch", "/v1/maszyna", "/v1/zgloszenia", "/v1/naduzycia", "/v1/zespol"})
        rig.answer(path, {200, "null"});
    rig.answer("/v1/nazwy", {200, bodyOf("nazwy-podobne.json")});
    rig.answer("/v1/dziennik", {200, bodyOf("dziennik.json")});
    rig.open();
    const std::pair<Ekran, std::vector<std::string>> cases[] = {
        {Ekran::teraz, {"/v1/teraz?okres=1h"}},
        {Ekran::ruch, {"/v1/ruch?okres=30d"}},
        {Ekran::maszyna, {"/v1/maszyna?okres=24h"}},
        {Ekran::konta, {}},
        {Ekran::nazwy, {"/v1/nazwy?lista=podobne"}},
        {Ekran::zgloszenia, {"/v1/zgloszenia?stan=otwarte"}},
        {Ekran::naduzycia, {"/v1/naduzycia"}},
        {Ekran::dziennik, {"/v1/dziennik?ile=200"}},
        {Ekran::zespol, {"/v1/zespol"}},
    };
    // Taken by value, because the two requests common to all screens are appended to expected
    // inside the loop.
    for (auto [ekran, expected] : cases) {
        const auto before = rig.console.seen().size();
        // Selecting a screen starts its refresh, even when it is the one already shown, as in the
        // first row. The konta row has no record of its own, because an account is read only by
        // look-up.
        rig.model->select(ekran);
        rig.settle();
        // The pulse answered null, so every refresh asks for it again.
        expected.insert(expected.end(), {"/v1/puls", "/v1/polecenia"});
        const auto seen = rig.console.seen();
        std::vector<std::string> targets;
        for (auto it = seen.begin() + std::ptrdiff_t(before); it != seen.end(); ++it)
            targets.push_back(it->target);
        EXPECT_EQ(targets, expected) << ReruvuEkrany::rawName(ekran).toStdString();
        EXPECT_FALSE(rig.model->komunikat());
    }
}

TEST(Reruvu, TheLiveFiguresAskForTerazsPeriodAndThePulseAndLeaveTheMessage)
{
    ModelRig rig;
    rig.answer("/v1/ruch", {200, "null"});
    rig.answer("/v1/teraz", {200, bodyOf("teraz-1h.json")});
    rig.answer("/v1/puls", {200, bodyOf("puls.json")});
    rig.answer("/v1/konto", {404, R"({"blad":"brak"})"});
    rig.open();
    rig.model->select(Ekran::ruch);
    // The period is kept per screen: 7d is chosen while ruch is shown, and the request for teraz
    // below still asks for 1h.
    rig.model->setPeriod("7d");
    rig.settle();
    // Leaves a message on the screen, so that the test can see that the live refresh does not wipe
    // it.
    test::run(rig.model->lookUpAccount("nikt", "zgłoszenie"));
    const auto before = rig.console.seen().size();
    test::run(rig.model->refreshLive());
    const auto seen = rig.console.seen();
    ASSERT_EQ(seen.size(), before + 2);
    EXPECT_EQ(seen[before].target, "/v1/teraz?okres=1h");
    EXPECT_EQ(seen[before + 1].target, "/v1/puls");
    EXPECT_TRUE(rig.model->teraz());
    EXPECT_TRUE(rig.model->puls());
    EXPECT_EQ(rig.model->komunikat(), "Nie ma takiego konta.");

    // A failed first read ends it.
    rig.answer("/v1/teraz", {403, R"({"blad":"rola"})"});
    test::run(rig.model->refreshLive());
    // One more request and not two: after the first read is refused the pulse is not asked for,
    // and the refusal takes the place of the old message.
    EXPECT_EQ(rig.console.seen().size(), before + 3);
    EXPECT_EQ(rig.model->komunikat(), "Twoja rola tego nie obejmuje.");
}

TEST(Reruvu, ALoginThatFailsSaysWhy)
{
    ModelRig rig;
    // An unsigned 404 is how an unknown key is refused. It sets kluczNieznany beside the reason,
    // and as the flag is part of the comparison, the expected state has to carry it too.
    rig.answer("/v1/wejscie", {404, "{}", ConsoleServer::Reply::Signing::none});
    rig.make();
    test::run(rig.model->open());
    auto unknown = ReruvuStan::zamkniety("Serwer nie zna klucza tego komputera.");
    unknown.kluczNieznany = true;
    EXPECT_EQ(rig.model->stan(), unknown);
    EXPECT_FALSE(rig.model->klient());

    rig.answer("/v1/wejscie", {404, R"({"blad":"brak"})"});
    test::run(rig.model->open());
    EXPECT_EQ(rig.model->stan(), ReruvuStan::zamkniety("Serwer odpowiedział błędem."))
        << "a signed refusal is no word that the key is unknown";

    rig.chip->refuse = true;
    test::run(rig.model->open());
    EXPECT_EQ(rig.model->stan(), ReruvuStan::zamkniety({})) << "a cancelled prompt says nothing";
}

TEST(Reruvu, ALoginThatEndsAfterACloseIsLoggedOutAtOnce)
{
    ModelRig rig;
    rig.make();
    // Stops the login's answer on its way, which leaves the model in otwiera for as long as the
    // test needs.
    rig.console.hold("/v1/wejscie");
    bool done = false;
    Scope scope;
    // The model and the flag are passed as arguments and not captured: the lambda object is gone
    // after this statement, while the coroutine's parameters live on in its frame.
    scope.spawn([](Reruvu& model, bool& done) -> Task<void> {
        co_await model.open();
        done = true;
    }(*rig.model, done));
    ASSERT_TRUE(test::waitFor([&] { return rig.console.held() == 1; }));
    EXPECT_EQ(rig.model->stan().kind, Kind::otwiera);
    test::run(rig.model->open(), 5s);
    EXPECT_EQ(rig.seen("/v1/wejscie").size(), 1u) << "a second open while one logs in";
    // Closes while the login is under way. The late answer must not open the console again, so the
    // client stays empty and this reason remains.
    rig.model->close("Okno zostało zamknięte.");
    rig.console.release();
    ASSERT_TRUE(test::waitFor([&] { return done; }));
    EXPECT_FALSE(rig.model->klient());
    EXPECT_EQ(rig.model->stan(), ReruvuStan::zamkniety("Okno zostało zamknięte."));
    // The server opened a session when it answered, and that session would stay open there if the
    // model merely ignored the answer.
    EXPECT_EQ(rig.seen("/v1/wyjscie").size(), 1u);
}

TEST(Reruvu, APromptEndsWithTheSessionThatAskedForItAndTheNextRequestAsksAfresh)
{
    using End = std::function<void(ModelRig&)>;
    const End windowCloses = [](ModelRig& rig) { rig.model->closeOnLeaving("Okno zostało zamknięte."); };
    const End screenLocks = [](ModelRig& rig) { rig.screen.lock(true); };
    struct Case {
        const char* what;
        // False means that a session is opened first and the prompt comes from a command that
        // needs the operator's signature.
        bool login; // else a command of the open session
        End end;
        QString reason;
    };
    const Case cases[] = {
        {"login, window closes", true, windowCloses, "Okno zostało zamknięte."},
        {"login, screen locks", true, screenLocks, "Zamknął się razem z ekranem."},
        {"command, window closes", false, windowCloses, "Okno zostało zamknięte."},
        {"command, screen locks", false, screenLocks, "Zamknął się razem z ekranem."},
    };
    for (const auto& [what, login, end, reason] : cases) {
        SCOPED_TRACE(what);
        ModelRig rig;
        rig.answer("POST /v1/polecenia", {200, bodyOf("polecenie-wykonane.json")});
        // Each refresh also reads /v1/polecenia with GET, so the method and the exact target are
        // both compared to count the sent commands alone.
        const auto posted = [&] {
            return std::ranges::count_if(rig.seen("/v1/polecenia"), [](const ConsoleServer::Seen& seen) {
                return seen.method == "POST" && seen.target == "/v1/polecenia";
            });
        };
        const auto ask = [&] {
            if (login) {
                rig.spawn(rig.model->open());
            } else {
                rig.model->setKarta(ReruvuKarta{.rodzaj = "zmien_limit", .tytul = "Limit", .powod = "spam"});
                rig.spawn(rig.model->sendCommand());
            }
        };
        // hold is still off here, so the login that a command needs is signed without waiting.
        // From the next step on, prompts stay up until they are answered.
        if (login)
            rig.make();
        else
            rig.open();
        const int madeBefore = rig.chip->made;
        rig.chip->hold = true;
        ask();
        ASSERT_EQ(rig.chip->shown, 1);
        end(rig);
        // Checked without settling: the prompt has to be gone by the time the close returns.
        EXPECT_EQ(rig.chip->shown, 0) << "the prompt went with its session";
        EXPECT_EQ(rig.model->stan(), ReruvuStan::zamkniety(reason));
        rig.settle(); // the request that asked has ended
        // Answers too late on purpose. Nobody waits for the prompt any more, so made must not rise
        // and nothing may reach the server.
        rig.chip->answerAll();
        rig.settle();
        EXPECT_EQ(rig.chip->made, madeBefore) << "nothing signed for a session that is gone";
        EXPECT_EQ(rig.seen("/v1/wejscie").size(), login ? 0u : 1u);
        EXPECT_EQ(posted(), 0);
        EXPECT_FALSE(rig.model->komunikat());

        // The next request asks for itself, once, and its answer is its own.
        rig.screen.lock(false);
        rig.chip->hold = false;
        if (!login)
            test::run(rig.model->open());
        rig.chip->hold = true;
        ask();
        EXPECT_EQ(rig.chip->shown, 1);
        rig.chip->answerAll();
        rig.settle();
        EXPECT_EQ(rig.chip->shown, 0);
        EXPECT_EQ(rig.model->stan().kind, Kind::otwarty);
        // For a command these are the login before the close and the one after it; for a login the
        // first try sent nothing, so there is one.
        EXPECT_EQ(rig.seen("/v1/wejscie").size(), login ? 1u : 2u);
        EXPECT_EQ(posted(), login ? 0 : 1);
        // The closed session of a command row was logged out once. In a login row no session had
        // been opened, so there was none to end.
        EXPECT_EQ(rig.seen("/v1/wyjscie").size(), login ? 0u : 1u) << "no login was let in only to be let out";
    }
}

// Asks that wait until answered, as the window's prompt does; an ask whose task stops waiting is gone.
class HeldPrompt final : public OperatorPrompt {
public:
    Task<std::optional<SecretBytes>> ask(Ask, QString) override
    {
        // Suspends the asking task and keeps its completion, so the test decides when, or whether,
        // the answer comes.
        co_return co_await suspend<std::optional<SecretBytes>>(
            [this](Completion<std::optional<SecretBytes>> done) { waiting_.push_back(std::move(done)); });
    }
    [[nodiscard]] int shown() const
    {
        // Completions of abandoned asks remain in the list but no longer wait, so counting the
        // waiting ones gives the prompts that are still on screen.
        return int(std::ranges::count_if(waiting_, [](const auto& done) { return done.waiting(); }));
    }
    void answer(const QByteArray& secret)
    {
        // The list is emptied before the first answer is given. A resumed task may ask again at
        // once, and its push_back must not change the vector that this loop is walking.
        for (const auto& done : std::exchange(waiting_, {}))
            done.succeed(SecretBytes(QByteArrayView(secret)));
    }

private:
    std::vector<Completion<std::optional<SecretBytes>>> waiting_;
};

// Making a key needs no session, yet its prompt belongs to the window: closing that, or locking the
// screen, ends the making as the operator's cancel would.
TEST(Reruvu, AKeysPromptEndsWithTheWindowOrTheLockedScreenAndTheNextMakingAsksAfresh)
{
    using End = std::function<void(ModelRig&)>;
    const End windowCloses = [](ModelRig& rig) { rig.model->closeOnLeaving("Okno zostało zamknięte."); };
    const End screenLocks = [](ModelRig& rig) { rig.screen.lock(true); };
    struct Case {
        const char* what;
        bool replace; // else the first key
        End end;
    };
    const Case cases[] = {
        {"first key, window closes", false, windowCloses},
        {"first key, screen locks", false, screenLocks},
        {"key in place of one that does not load, window closes", true, windowCloses},
        {"key in place of one that does not load, screen locks", true, screenLocks},
    };
    const QByteArray damaged = "{}";
    for (const auto& [what, replace, end] : cases) {
        SCOPED_TRACE(what);
        HeldPrompt prompt;
        ModelRig rig;
        // An item that does not read as a key gives kluczNieczytelny, the state from which
        // replaceKey works. Without it the store is empty and the model starts at bezKlucza.
        if (replace)
            rig.secrets.write(damaged, "reruvu.klucz");
        rig.make(nullptr, Reruvu::Environment::Keys::of({rig.secrets, prompt, std::nullopt}));
        const auto before = rig.model->stan();
        ASSERT_EQ(before.kind, replace ? Kind::kluczNieczytelny : Kind::bezKlucza);
        // Either the damaged item or nothing at all. Comparing with it later shows that a
        // cancelled making neither wrote a new key nor removed the old item.
        const auto stored = rig.secrets.load("reruvu.klucz");
        const auto making = [&](std::optional<std::exception_ptr>& ended) {
            rig.spawn(recordEnd(replace ? rig.model->replaceKey() : rig.model->makeKey(), ended));
        };

        std::optional<std::exception_ptr> first;
        making(first);
        ASSERT_TRUE(test::waitFor([&] { return prompt.shown() == 1; }));
        EXPECT_TRUE(rig.model->robiKlucz());
        end(rig);
        EXPECT_EQ(prompt.shown(), 0) << "the prompt went with its window";
        EXPECT_FALSE(rig.model->robiKlucz());
        // Both parts are needed: the optional is set once the task has ended, and the pointer
        // inside is null when it succeeded.
        ASSERT_TRUE(first && *first) << "the making has ended, and not with a key";
        EXPECT_TRUE(reruvuErrorText(*first, false).isEmpty()) << "a cancel, which says nothing";
        EXPECT_EQ(rig.model->stan(), before);
        EXPECT_FALSE(rig.model->klucz());
        EXPECT_EQ(rig.secrets.load("reruvu.klucz"), stored) << "nothing stored";

        // The next making asks for itself, once, and its answer is its own.
        rig.screen.lock(false);
        // A variable of its own, so the end of the first making cannot be mistaken for that of the
        // second.
        std::optional<std::exception_ptr> second;
        making(second);
        ASSERT_TRUE(test::waitFor([&] { return prompt.shown() == 1; }));
        prompt.answer("hasło klucza");
        ASSERT_TRUE(test::waitFor([&] { return second.has_value(); }));
        EXPECT_FALSE(*second);
        EXPECT_EQ(rig.model->stan(), ReruvuStan::zamkniety({}));
        ASSERT_TRUE(rig.model->klucz());
        EXPECT_NE(rig.secrets.load("reruvu.klucz"), stored);
    }
}

TEST(Reruvu, WithoutARightForTheScreenTheLoginShowsTeraz)
{
    ModelRig rig;
    rig.open();
    // Picked while the first session still allows it. The model remembers the screen across the
    // close, and the next login has to check it against the new rights.
    rig.model->select(Ekran::zespol);
    rig.settle();
    rig.model->close({});
    rig.answer(
        "/v1/wejscie",
        {200, R"({"sesja":"s","ja":{"klucz_id":"A","imie":"Ola","rola":"moderator","urzadzenie":"x"},)"
              R"("bez_ruchu":300,"serwer":"https://relay.example","prawa":{"zgloszenia":"tak","dziennik":"swoje"}})"});
    // The first session has already checked the log, so the later comparison is with this count
    // and not with zero.
    const auto checks = rig.seen("/v1/dziennik/lancuch").size();
    test::run(rig.model->open());
    EXPECT_EQ(rig.model->ekran(), Ekran::teraz) << "zespol, now without a right";
    rig.model->select(Ekran::zespol);
    EXPECT_EQ(rig.model->ekran(), Ekran::teraz) << "no right, no change";
    rig.model->select(Ekran::zgloszenia);
    EXPECT_EQ(rig.model->ekran(), Ekran::zgloszenia);
    rig.settle();
    EXPECT_EQ(rig.seen("/v1/zgloszenia?stan=otwarte").size(), 1u);
    EXPECT_EQ(rig.seen("/v1/dziennik/lancuch").size(), checks) << "a right to one's own entries only, no check";
}

TEST(Reruvu, TheTimerRefreshesPulsesAndClosesWhenIdle)
{
    ModelRig rig;
    // With a pulse on record, a refresh no longer asks for it each time, as it does after a null
    // answer. The count below therefore shows the timer's own rhythm.
    rig.answer("/v1/puls", {200, bodyOf("puls.json")});
    rig.answer("/v1/ruch", {200, bodyOf("ruch-30d.json")});
    rig.open();
    const auto count = [&](const char* prefix) { return rig.seen(prefix).size(); };
    const auto before = count("/v1/teraz");
    const auto pulses = count("/v1/puls");
    rig.clock.advance(10s);
    rig.settle();
    EXPECT_EQ(count("/v1/teraz"), before + 1) << "teraz refreshes at every tick";
    rig.model->select(Ekran::ruch);
    rig.settle();
    const auto ruch = count("/v1/ruch");
    // The first tick has passed, on teraz. These five bring the count to six, so ruch is read
    // once, at the sixth, and the pulse twice, at the third and sixth.
    for (int i = 2; i <= 6; ++i) {
        rig.clock.advance(10s);
        rig.settle();
    }
    EXPECT_EQ(rig.model->tykniecia(), 6);
    EXPECT_EQ(count("/v1/ruch"), ruch + 1) << "other screens only every sixth tick";
    EXPECT_EQ(count("/v1/puls"), pulses + 2) << "the pulse at ticks 3 and 6";

    // Starts the idle time anew, so the minute already spent does not count. 290 s later the
    // session is still open, and the next 10 s complete the 300 s, which are the 5 minutes in the
    // text.
    rig.model->noteActivity();
    rig.clock.advance(290s); // ticks at 10 s steps up to 290 s idle: still open
    rig.settle();
    EXPECT_EQ(rig.model->stan().kind, Kind::otwarty);
    rig.clock.advance(10s);
    EXPECT_EQ(rig.model->stan(), ReruvuStan::zamkniety("Zamknął się sam po 5 minutach bez ruchu."));
    EXPECT_FALSE(rig.model->teraz());
    rig.settle();
    EXPECT_EQ(count("/v1/wyjscie"), 1u);
    // An empty prefix matches every request, so this counts all traffic so far, the logout
    // included.
    const auto seen = count("");
    rig.clock.advance(60s);
    rig.settle();
    EXPECT_EQ(count(""), seen) << "no timer after a close";
}

TEST(Reruvu, SystemEventsCloseAnOpenSession)
{
    using Event = std::function<void(ModelRig&)>;
    const std::pair<Event, QString> cases[] = {
        {[](ModelRig& rig) { rig.screen.lock(true); }, "Zamknął się razem z ekranem."},
        {[](ModelRig& rig) { rig.sleep->sleep(); }, "Zamknął się, kiedy komputer zasypiał."},
        {[](ModelRig& rig) { rig.seat.activate(false); }, "Zamknął się przy zmianie użytkownika."},
    };
    for (const auto& [event, reason] : cases) {
        ModelRig rig;
        rig.open();
        event(rig);
        EXPECT_EQ(rig.model->stan(), ReruvuStan::zamkniety(reason));
        EXPECT_FALSE(rig.model->klient());
    }
    ModelRig rig;
    rig.make();
    // A lock while nothing is open must leave the reason empty, or the operator would read about a
    // session that was not there.
    rig.screen.lock(true);
    EXPECT_EQ(rig.model->stan(), ReruvuStan::zamkniety({})) << "nothing happens while closed";
}

TEST(Reruvu, TheServersRefusalsOfTheSessionCloseIt)
{
    using Signing = ConsoleServer::Reply::Signing;
    // Four answers end the session: the server's word that it is over, closed doors, and two that
    // lack a valid signature. The last two share one text, as the unsigned 404 is treated like an
    // altered body once a session is open.
    const std::pair<ConsoleServer::Reply, QString> cases[] = {
        {{401, R"({"blad":"zamkniete"})"}, "Sesja na serwerze się skończyła."},
        {{403, R"({"blad":"drzwi"})"}, "Drzwi są zamknięte: wchodzą tylko klucze właściciela."},
        {{200, "null", Signing::alteredBody}, "Serwer nie odpowiedział podpisem, którego ten komputer się spodziewa."},
        {{404, "{}", Signing::none}, "Serwer nie odpowiedział podpisem, którego ten komputer się spodziewa."},
    };
    for (const auto& [reply, reason] : cases) {
        ModelRig rig;
        rig.open();
        rig.answer("/v1/teraz", reply);
        test::run(rig.model->refresh(false));
        EXPECT_EQ(rig.model->stan(), ReruvuStan::zamkniety(reason));
        EXPECT_FALSE(rig.model->trwa());
    }
    ModelRig rig;
    rig.open();
    // A missing right concerns this one request, so it gives a message and the session stays open.
    rig.answer("/v1/teraz", {403, R"({"blad":"rola"})"});
    test::run(rig.model->refresh(false));
    EXPECT_EQ(rig.model->stan().kind, Kind::otwarty);
    EXPECT_EQ(rig.model->komunikat(), "Twoja rola tego nie obejmuje.");
}

TEST(Reruvu, AnAnswerAfterACloseIsDropped)
{
    ModelRig rig;
    rig.open();
    rig.answer("/v1/teraz", {200, bodyOf("teraz-1h.json")});
    // With the answer held, the close comes between request and answer. The record that arrives
    // afterwards belongs to the ended session, so neither it nor a message may appear, and trwa()
    // has to be false again.
    rig.console.hold("/v1/teraz");
    rig.model->select(Ekran::teraz);
    ASSERT_TRUE(test::waitFor([&] { return rig.console.held() == 1; }));
    EXPECT_TRUE(rig.model->trwa());
    rig.model->close("Zamknięty ręcznie.");
    rig.console.release();
    rig.settle();
    EXPECT_FALSE(rig.model->teraz());
    EXPECT_FALSE(rig.model->komunikat());
    EXPECT_FALSE(rig.model->trwa());
}

TEST(Reruvu, AnAnswerForAChoiceNoLongerMadeIsNotStored)
{
    ModelRig rig;
    rig.open();
    // The period: an answer for 1h that comes after 24h was chosen.
    rig.answer("/v1/teraz", {200, bodyOf("teraz-1h.json")});
    rig.console.hold("/v1/teraz?okres=1h");
    rig.model->setPeriod("1h");
    ASSERT_TRUE(test::waitFor([&] { return rig.console.held() == 1; }));
    rig.console.hold("/v1/teraz?okres=1h"); // 24h is not held
    rig.answer("/v1/teraz", {200, "null"});
    rig.model->setPeriod("24h");
    ASSERT_TRUE(test::waitFor([&] { return rig.seen("/v1/teraz?okres=24h").size() == 1; }));
    // The held 1h request is answered at its release, so the full record is put back first. If the
    // model stored it, teraz() would hold a value instead of the null that came for 24h.
    rig.answer("/v1/teraz", {200, bodyOf("teraz-1h.json")});
    rig.console.release();
    rig.settle();
    EXPECT_FALSE(rig.model->teraz()) << "the 24h answer stands";

    // The log filter.
    rig.model->select(Ekran::dziennik);
    rig.settle();
    rig.answer("/v1/dziennik", {200, bodyOf("dziennik.json")});
    rig.console.hold("/v1/dziennik?");
    rig.spawn(rig.model->refresh(false));
    ASSERT_TRUE(test::waitFor([&] { return rig.console.held() == 1; }));
    // Changed while the unfiltered page is under way. Storing that page would show entries of
    // other kinds under the new filter.
    rig.model->setDziennikFiltr(QStringLiteral("zmiana"));
    rig.console.release();
    rig.settle();
    EXPECT_TRUE(rig.model->dziennik().empty()) << "entries of every kind under the filter zmiana";

    // The report state: the open reports, come after the closed ones were chosen.
    rig.answer("/v1/zgloszenia", [](const ConsoleServer::Seen& seen) -> ConsoleServer::Reply {
        return {200,
                bodyOf(seen.target.ends_with("=otwarte") ? "zgloszenia-otwarte.json" : "zgloszenia-zamkniete.json")};
    });
    rig.model->select(Ekran::zgloszenia);
    rig.settle();
    ASSERT_EQ(rig.model->zgloszenia()->stan, "otwarte");
    rig.console.hold("/v1/zgloszenia?stan=otwarte");
    rig.spawn(rig.model->refresh(true));
    ASSERT_TRUE(test::waitFor([&] { return rig.console.held() == 1; }));
    // loadReports makes the later choice, and its answer arrives while the open reports are still
    // held. After the release the older answer must not replace it.
    test::run(rig.model->loadReports("zamkniete"));
    ASSERT_EQ(rig.model->zgloszenia()->stan, "zamkniete");
    rig.console.release();
    rig.settle();
    EXPECT_EQ(rig.model->zgloszenia()->stan, "zamkniete");
}

TEST(Reruvu, LogListSkipsEntriesThatDoNotRead)
{
    ModelRig rig;
    rig.open();
    rig.answer("/v1/dziennik", {200, bodyOf("dziennik-niepelny.json")});
    rig.model->setDziennikFiltr(QStringLiteral("wejscie"));
    test::run(rig.model->loadLog());
    // The chosen kind is added to the request as rodzaj, so the server does the filtering and the
    // model asks for at most 200 entries.
    EXPECT_EQ(rig.seen("/v1/dziennik?").back().target, "/v1/dziennik?ile=200&rodzaj=wejscie");
    const auto page = test::rwDecode<RwDziennik>(test::rwFixture("dziennik-niepelny.json"));
    // Decoding the page keeps a place for the entries that do not read, and the model leaves those
    // two out: three of five remain, the number given below.
    EXPECT_EQ(rig.model->dziennik().size() + 2, page.wpisy.size());
    EXPECT_EQ(rig.model->dziennikIle(), 3) << "without the server's count, the entries that read";
}

TEST(Reruvu, AccountLookUpShowsTheServersRefusals)
{
    ModelRig rig;
    rig.open();
    rig.answer("/v1/konto", {200, bodyOf("konto.json")});
    test::run(rig.model->lookUpAccount("anna.nowak", "zgłoszenie #130"));
    EXPECT_TRUE(rig.model->konto());
    // The reason is percent-encoded as UTF-8: "ł" becomes %C5%82, the space %20 and "#" %23. An
    // unescaped "#" would start a fragment and cut the reason short.
    EXPECT_EQ(rig.seen("/v1/konto").back().target, "/v1/konto?q=anna.nowak&powod=zg%C5%82oszenie%20%23130");
    rig.answer("/v1/konto", {400, R"({"blad":"powod"})"});
    test::run(rig.model->lookUpAccount("anna.nowak", "ab"));
    // A refused reason says nothing about the account on screen, so the card stays. The 404
    // further down means that there is no such account, and then the card is cleared.
    EXPECT_TRUE(rig.model->konto());
    EXPECT_EQ(rig.model->komunikat(), "Powód musi mieć co najmniej 3 znaki.");
    rig.answer("/v1/konto", {404, R"({"blad":"brak"})"});
    test::run(rig.model->lookUpAccount("nikt", "zgłoszenie"));
    EXPECT_FALSE(rig.model->konto());
    EXPECT_EQ(rig.model->komunikat(), "Nie ma takiego konta.");
}

// A slow look-up that answers after a later one must not put its account under the field that names the
// later one: "Usuń" and "Odłącz" act on what the card shows.
TEST(Reruvu, AnAccountLookUpThatALaterOneOvertookIsDropped)
{
    ModelRig rig;
    rig.open();
    const auto body = bodyOf("konto.json");
    // Gives the second look-up another account id of the same length, so the card shows which
    // answer was stored.
    rig.answer("/v1/konto", [body](const ConsoleServer::Seen& seen) -> ConsoleServer::Reply {
        auto answer = body;
        if (seen.target.starts_with("/v1/konto?q=b"))
            answer.replace(answer.find("3b7f0e1c9d24"), 12, "b0000000000b");
        return {200, answer};
    });
    rig.console.hold("/v1/konto?q=a");
    rig.spawn(rig.model->lookUpAccount("a", "zgłoszenie #1"));
    ASSERT_TRUE(test::waitFor([&] { return rig.console.held() == 1; }));
    // Moves the hold to a path that nothing asks for. The look-up for "a" goes on waiting while
    // the one for "b" passes.
    rig.console.hold("/v1/konto-none");
    test::run(rig.model->lookUpAccount("b", "zgłoszenie #1"));
    ASSERT_TRUE(rig.model->konto());
    EXPECT_EQ(rig.model->konto()->konto, "b0000000000b");
    rig.console.release();
    rig.settle();
    EXPECT_EQ(rig.model->konto()->konto, "b0000000000b") << "the first look-up, come last, is dropped";
}

TEST(Reruvu, OnlyTheLastNameCardIsKept)
{
    ModelRig rig;
    rig.open();
    rig.answer("/v1/nazwy", {200, bodyOf("nazwy-podobne.json")});
    test::run(rig.model->loadNames("podobne"));
    ASSERT_TRUE(rig.model->nazwy());
    const auto first = *rig.model->nazwy()->nazwy.at(0).nazwa;
    const auto second = *rig.model->nazwy()->nazwy.at(1).nazwa;
    // Each name its own card, so that a card kept in error shows.
    rig.answer("/v1/nazwa", [first](const ConsoleServer::Seen& seen) -> ConsoleServer::Reply {
        return {200,
                bodyOf(seen.target.ends_with("h=" + first.toStdString()) ? "nazwa.json" : "nazwa-bez-podobnej.json")};
    });
    rig.console.hold("/v1/nazwa?h=" + second.toStdString());
    rig.spawn(rig.model->lookUpName(second));
    ASSERT_TRUE(test::waitFor([&] { return rig.console.held() == 1; }));
    // The same change of hold as for accounts: the second name's request stays held and the first
    // name's is answered at once.
    rig.console.hold("/v1/nazwa-none");
    test::run(rig.model->lookUpName(first));
    ASSERT_TRUE(rig.model->nazwa());
    EXPECT_EQ(rig.model->nazwa()->nazwa, first);
    rig.console.release();
    rig.settle();
    EXPECT_EQ(rig.model->nazwa()->nazwa, first) << "the first row's answer, come last, is not kept";
    // The count rises with each look-up begun, the dropped one included. That is how a late answer
    // can be told from the current one.
    EXPECT_EQ(rig.model->odczytNazwy(), 3) << "the list's load, then two look-ups";

    test::run(rig.model->loadNames("podobne"));
    ASSERT_TRUE(rig.model->nazwa()) << "the same list with the card's name in it keeps the card";
    // Reloading the same list does not raise the count, so a look-up under way at that moment
    // stays valid, which the next steps show.
    EXPECT_EQ(rig.model->odczytNazwy(), 3);

    // The same list again, the minute's refresh, while a look-up is under way: no card open counts as a
    // card the list still holds, so the name clicked just before opens.
    rig.console.hold("/v1/nazwa?h=" + second.toStdString());
    rig.spawn(rig.model->lookUpName(second));
    ASSERT_TRUE(test::waitFor([&] { return rig.console.held() == 1; }));
    rig.console.hold("/v1/nazwa-none");
    test::run(rig.model->loadNames("podobne"));
    rig.console.release();
    rig.settle();
    ASSERT_TRUE(rig.model->nazwa());
    EXPECT_NE(rig.model->nazwa()->nazwa, first) << "the card of the name clicked";
    EXPECT_EQ(rig.model->odczytNazwy(), 4);

    test::run(rig.model->lookUpName(first));
    ASSERT_TRUE(rig.model->nazwa());
    rig.answer("/v1/nazwy", {200, bodyOf("nazwy-nowe.json")});
    test::run(rig.model->loadNames("nowe"));
    // The card belongs to the list it was opened from. After a change from podobne to nowe it
    // would describe a name that the operator no longer sees.
    EXPECT_FALSE(rig.model->nazwa()) << "another list closes the card";
}

TEST(Reruvu, AcceptingAnotherServerStartsItUnchecked)
{
    ModelRig rig;
    rig.open();
    // Written after the opening, so that its absence at the end can only be the work of accepting
    // the new server.
    rig.secrets.write(R"({"n":3,"skrot":"ab"})", "reruvu.glowa");
    ASSERT_EQ(rig.model->lancuch().kind, ReruvuLancuch::Kind::caly);
    rig.model->acceptProposedServer();
    EXPECT_EQ(rig.model->stan().kind, Kind::otwarty) << "no proposal, no close";
    // A second server with its own address and key, so a proposal can be told from the server in
    // use.
    ConsoleServer other;
    const auto link = "vesmarick://reruvu?u=" + QUrl::toPercentEncoding(other.server().url.text())
                      + "&s=" + QByteArray(other.server().klucz).toBase64(QByteArray::Base64UrlEncoding);
    // A recognised link asks for the window and records a proposal, while the server in use stays
    // until the operator accepts. A link to another place than reruvu returns false and is left to
    // others.
    EXPECT_TRUE(rig.model->handleLink(QString::fromUtf8(link)));
    EXPECT_EQ(rig.windows, 1);
    EXPECT_EQ(rig.model->propozycja(), other.server());
    EXPECT_FALSE(rig.model->handleLink("vesmarick://pair?x=1"));

    rig.model->acceptProposedServer();
    rig.settle();
    // Accepting ends the old session without a reason. No error text appears, and the operator has
    // to log in to the new server.
    EXPECT_EQ(rig.model->stan(), ReruvuStan::zamkniety({}));
    EXPECT_EQ(rig.model->serwer(), other.server());
    EXPECT_EQ(rig.model->lancuch().kind, ReruvuLancuch::Kind::niesprawdzony);
    // The stored head describes the previous server's log. Kept, it would be held against a log it
    // does not belong to, so it goes together with the caly result.
    EXPECT_FALSE(rig.secrets.load("reruvu.glowa"));
    EXPECT_EQ(ReruvuSerwer::fromJson(*rig.secrets.load("reruvu.serwer")), other.server());
}

} // namespace
} // namespace plivok
