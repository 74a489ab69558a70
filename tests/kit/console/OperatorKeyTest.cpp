/*
 * Tests the operator's key through its life: made, stored, loaded, used to sign and replaced, both
 * as a software key behind a passphrase and as a key in a TPM behind a PIN. Each test scripts the
 * operator's answers in the prompt, runs the key's tasks to their end, and then checks the error
 * case, the stored item and how often the prompt was asked. The thread running through them is
 * that a stored item is not overwritten unless it fails to load or the operator names it as given
 * up. The fixture's store outlives the single keys, so a second load plays the part of a restart.
 */
#include "kit/console/ReruvuKlient.h"
#include "kit/console/ReruvuKlucz.h"
#include "kit/console/RwZespol.h"
#include "platform/CurlHttpClient.h"
#include "platform/Keychain.h"
#include "platform/MemorySecretStore.h"

#include "tests/kit/console/ConsoleTesting.h"
#include "tests/kit/console/Swtpm.h"
#include "tests/platform/LockableStore.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>

namespace plivok {
namespace {

using test::LockableStore;
using test::ScriptedPrompt;
using Case = KluczBlad::Case;
using Ask = OperatorPrompt::Ask;

// Runs the call and returns the case of the KluczBlad it throws; other exceptions pass through.
// When nothing is thrown, the test is marked as failed and goes on with a filler case, so even a
// test that expects uszkodzony cannot pass that way.
Case failure(const std::function<void()>& call)
{
    try {
        call();
    } catch (const KluczBlad& error) {
        return error.which();
    }
    ADD_FAILURE() << "no KluczBlad";
    return Case::uszkodzony;
}

QByteArray bytesOf(const P256::Signature& signature)
{
    return {reinterpret_cast<const char*>(signature.data()), qsizetype(signature.size())};
}

// Every key is built from an environment over this one store and prompt, so what passes from one
// key object to the next goes through the stored item.
class OperatorKeyTest : public ::testing::Test {
protected:
    LockableStore store;
    ScriptedPrompt prompt;

    // Without a TPM address a new key is a software key.
    ReruvuKlucz::Environment environment(std::optional<QByteArray> tpm = std::nullopt)
    {
        return {store, prompt, std::move(tpm)};
    }
    // Reads the inner store directly, past the lock. Writes a test makes through inner are
    // likewise left out of store.writes.
    std::optional<QByteArray> stored() const { return store.inner.load(ReruvuKlucz::item.toString()); }
};

TEST_F(OperatorKeyTest, ASoftwareKeySurvivesARestartAndSignsAfterItsPassphrase)
{
    prompt.answer("długie hasło klucza");
    const auto made = test::run(ReruvuKlucz::create(environment()));
    EXPECT_TRUE(made.programowy());
    // An uncompressed P-256 point: one byte 04, then two coordinates of 32 bytes, 1 + 32 + 32 =
    // 65.
    ASSERT_EQ(made.pub().size(), 65);
    EXPECT_EQ(made.pub()[0], '\x04');
    ASSERT_TRUE(stored());
    EXPECT_FALSE(stored()->contains(made.pub())) << "nothing of the key is stored in the clear";

    const auto loaded = test::run(ReruvuKlucz::load(environment()));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->pub(), made.pub());
    EXPECT_TRUE(loaded->programowy());
    EXPECT_EQ(prompt.asked(), 1) << "loading never prompts";

    prompt.answer("długie hasło klucza");
    const QByteArray message = "reruvu v1 zapytanie\nPOST\n/v1/wejscie";
    const auto signature = test::run(loaded->sign(message, "otworzyć Reruvu"));
    EXPECT_TRUE(test::pythonVerifiesP256(loaded->pub(), message, bytesOf(signature)));
    EXPECT_EQ(prompt.kinds(), (std::vector{Ask::newPassphrase, Ask::passphrase}));
    EXPECT_EQ(prompt.lastReason(), "otworzyć Reruvu");
}

// One text serves both kinds of key, because a wrong PIN and a wrong passphrase end in the same
// case, zlySekret.
const QString wrongSecretText = "Ten PIN albo to hasło nie pasuje do klucza Reruvu. Spróbuj jeszcze raz.";

// A cancel says nothing; a wrong secret says so, since the prompt itself cannot tell.
TEST_F(OperatorKeyTest, AWrongPassphraseIsToldApartFromACancel)
{
    prompt.answer("właściwe");
    const auto key = test::run(ReruvuKlucz::create(environment()));
    prompt.answer("niewłaściwe");
    EXPECT_EQ(failure([&] { (void)test::run(key.sign("x", "r")); }), Case::zlySekret);
    prompt.answer(std::nullopt);
    EXPECT_EQ(failure([&] { (void)test::run(key.sign("x", "r")); }), Case::odmowa);
    // One for making the key, one for the wrong passphrase, one for the cancel.
    EXPECT_EQ(prompt.asked(), 3) << "one prompt per signature, nothing kept between them";
    EXPECT_EQ(reruvuErrorText(std::make_exception_ptr(KluczBlad(Case::odmowa)), false), "");
    EXPECT_EQ(reruvuErrorText(std::make_exception_ptr(KluczBlad(Case::zlySekret)), true), wrongSecretText);

    // The stored key has to go first: over it, create() would end in zapisany without asking, and
    // the cancel would never be reached.
    store.inner.remove(ReruvuKlucz::item.toString());
    prompt.answer(std::nullopt);
    EXPECT_EQ(failure([&] { (void)test::run(ReruvuKlucz::create(environment())); }), Case::odmowa);
    EXPECT_EQ(store.writes, 1) << "a cancelled new key writes nothing";
}

TEST_F(OperatorKeyTest, ALockedKeyringNeverLooksEmpty)
{
    prompt.answer("hasło");
    const auto key = test::run(ReruvuKlucz::create(environment()));
    const auto before = stored();
    store.locked = true;

    EXPECT_EQ(failure([&] { (void)test::run(ReruvuKlucz::load(environment())); }), Case::nieczytelny);
    prompt.answer("inne hasło");
    // The lock is met before the prompt, so the answer scripted above stays unused and asked()
    // remains 1.
    EXPECT_EQ(failure([&] { (void)test::run(ReruvuKlucz::create(environment())); }), Case::nieczytelny);
    EXPECT_EQ(prompt.asked(), 1) << "no new key is offered over one that could not be read";
    EXPECT_EQ(store.writes, 1);
    // The expected text has a no-break space after the "i", written as an escape because it looks
    // like a plain space in the source.
    EXPECT_EQ(reruvuErrorText(std::make_exception_ptr(KluczBlad(Case::nieczytelny)), false),
              QString::fromUtf8("Nie mogę odczytać klucza Reruvu, bo pęk kluczy jest zablokowany albo nie odpowiada. "
                                "Odblokuj go i\u00A0spróbuj jeszcze raz."));

    store.locked = false;
    EXPECT_EQ(stored(), before);
    const auto again = test::run(ReruvuKlucz::load(environment()));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pub(), key.pub());
}

TEST_F(OperatorKeyTest, NoItemLoadsNothingAndADamagedOneIsStillAStoredKey)
{
    EXPECT_FALSE(test::run(ReruvuKlucz::load(environment())));
    // The first item is sound JSON that names a kind but holds no key, the second is not JSON at
    // all. Both must end in niePasuje, since an empty result would mean that no key is stored.
    for (const QByteArray& item : {QByteArray("{\"rodzaj\":\"programowy\"}"), QByteArray("not json")}) {
        store.inner.write(item, ReruvuKlucz::item.toString());
        EXPECT_EQ(failure([&] { (void)test::run(ReruvuKlucz::load(environment())); }), Case::niePasuje) << item.data();
        EXPECT_EQ(stored(), item);
    }
    EXPECT_EQ(prompt.asked(), 0);
}

TEST_F(OperatorKeyTest, AKeyTakesThePlaceOnlyOfOneThatDoesNotLoad)
{
    prompt.answer("pierwsze");
    const auto first = test::run(ReruvuKlucz::create(environment()));
    const auto usable = *stored();
    prompt.answer("drugie");
    // This call and the one under the lock both fail before the prompt, so "drugie" stays in the
    // script until the replacement that succeeds further down takes it.
    EXPECT_EQ(failure([&] { (void)test::run(ReruvuKlucz::replace(environment())); }), Case::zapisany);
    EXPECT_EQ(stored(), usable);
    store.locked = true;
    // With the store locked nobody can tell whether the stored key is usable, so the answer is
    // nieczytelny and not zapisany.
    EXPECT_EQ(failure([&] { (void)test::run(ReruvuKlucz::replace(environment())); }), Case::nieczytelny);
    store.locked = false;
    EXPECT_EQ(prompt.asked(), 1) << "nothing was asked over a usable key or a locked store";

    // Now the item is one that does not load, the state in which replace() needs no key named.
    store.inner.write("{\"rodzaj\":\"programowy\"}", ReruvuKlucz::item.toString());
    const auto second = test::run(ReruvuKlucz::replace(environment()));
    EXPECT_NE(second.pub(), first.pub());
    const auto loaded = test::run(ReruvuKlucz::load(environment()));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->pub(), second.pub());
}

TEST_F(OperatorKeyTest, ANewKeyIsNeverWrittenOverAStoredOne)
{
    prompt.answer("pierwsze");
    const auto first = test::run(ReruvuKlucz::create(environment()));
    // Usable or damaged, what is stored may be the key the server knows.
    for (const QByteArray& item : {*stored(), QByteArray("{\"rodzaj\":\"programowy\"}")}) {
        // Written through inner, so the count of writes below still covers only the first
        // create().
        store.inner.write(item, ReruvuKlucz::item.toString());
        prompt.answer("drugie");
        EXPECT_EQ(failure([&] { (void)test::run(ReruvuKlucz::create(environment())); }), Case::zapisany);
        EXPECT_EQ(stored(), item);
    }
    EXPECT_EQ(prompt.asked(), 1);
    EXPECT_EQ(store.writes, 1);
    EXPECT_FALSE(reruvuErrorText(std::make_exception_ptr(KluczBlad(Case::zapisany)), false).isEmpty());
}

// Every read and write of the key's item runs on the worker it is given, which the quit drains before the
// store goes; none on the main thread or another pool.
TEST_F(OperatorKeyTest, TheStoreIsAskedOnlyOnTheGivenWorker)
{
    QThreadPool worker;
    // Passes each call on to the real store and counts the reads and writes, noting those that
    // cannot have come from the worker.
    class Watched final : public SecretStore {
    public:
        Watched(SecretStore& inner, const QThreadPool& worker) : inner_(inner), worker_(worker) {}
        std::optional<QByteArray> load(const QString& key) const override
        {
            note();
            return inner_.load(key);
        }
        void write(const QByteArray& value, const QString& key) override
        {
            note();
            inner_.write(value, key);
        }
        void remove(const QString& key) noexcept override { inner_.remove(key); }

        // Mutable because load() is const, atomic because the calls arrive on the worker's thread
        // while the test reads the counts on its own.
        mutable std::atomic<int> calls = 0;
        mutable std::atomic<int> elsewhere = 0;

    private:
        void note() const
        {
            ++calls;
            // A call made on the worker means at least one active thread there, so a count of zero
            // gives a stray call away; the second check catches the main thread while the worker
            // happens to be busy.
            if (worker_.activeThreadCount() == 0 || QThread::currentThread() == QCoreApplication::instance()->thread())
                ++elsewhere;
        }
        SecretStore& inner_;
        const QThreadPool& worker_;
    } watched(store, worker);
    ReruvuKlucz::Environment on{watched, prompt, std::nullopt};
    on.worker = &worker;

    prompt.answer("pierwsze");
    (void)test::run(ReruvuKlucz::create(on));
    EXPECT_TRUE(test::run(ReruvuKlucz::load(on)));
    // Damages the item beneath the watcher, uncounted, so that replace() has something it may
    // replace.
    store.inner.write("{\"rodzaj\":\"programowy\"}", ReruvuKlucz::item.toString());
    prompt.answer("drugie");
    (void)test::run(ReruvuKlucz::replace(on));
    // A lower bound over create, load and replace together; without it, zero calls elsewhere would
    // also hold if the store had hardly been asked.
    EXPECT_GE(watched.calls, 7);
    EXPECT_EQ(watched.elsewhere, 0);
}

// Adds a software TPM with a state folder of its own. It is a member of the derived fixture, so it
// goes before the store and the prompt do.
class TpmKeyTest : public OperatorKeyTest {
protected:
    test::Swtpm chip{test::freshFolder("tpm")};
};

TEST_F(TpmKeyTest, AChipKeySurvivesARestartAndSignsAfterItsPin)
{
    prompt.answer("2580");
    const auto made = test::run(ReruvuKlucz::create(environment(chip.tcti())));
    EXPECT_FALSE(made.programowy());
    ASSERT_EQ(made.pub().size(), 65);

    // The chip goes down and comes up between making and loading, so the key has to come back from
    // the stored item and the chip's kept state.
    chip.restart();
    const auto loaded = test::run(ReruvuKlucz::load(environment(chip.tcti())));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->pub(), made.pub());
    EXPECT_FALSE(loaded->programowy());
    EXPECT_EQ(prompt.asked(), 1);

    prompt.answer("2580");
    const QByteArray message = "reruvu v1 polecenie\nzablokuj_nadawce";
    const auto signature = test::run(loaded->sign(message, "zablokować nadawcę"));
    EXPECT_TRUE(test::pythonVerifiesP256(made.pub(), message, bytesOf(signature)));
    // A chip key asks with the PIN kinds, a software key with the passphrase kinds; the kind of
    // prompt thus shows which key was being made or used.
    EXPECT_EQ(prompt.kinds(), (std::vector{Ask::newPin, Ask::pin}));
}

TEST_F(TpmKeyTest, AChipThatRefusesItsStorageKeyLeavesTheSoftwareKey)
{
    // With an owner password set, the chip refuses to make the storage key. create() then falls
    // back to a software key and asks with a kind of its own, which lets the prompt tell the
    // operator why.
    chip.setOwnerPassword("właściciel");
    prompt.answer("hasło");
    const auto made = test::run(ReruvuKlucz::create(environment(chip.tcti())));
    EXPECT_TRUE(made.programowy());
    EXPECT_EQ(prompt.kinds(), (std::vector{Ask::newPassphraseChipRefused}));
    // The chip's address is given here too, yet a software key comes back: the stored item decides
    // the kind, not the chip at hand.
    const auto loaded = test::run(ReruvuKlucz::load(environment(chip.tcti())));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->programowy());
    prompt.answer("hasło");
    const auto signature = test::run(loaded->sign("x", "r"));
    EXPECT_TRUE(P256::verify(made.pub(), "x", bytesOf(signature)));
}

TEST_F(TpmKeyTest, AWrongPinIsToldApartFromACancelAndFromALockout)
{
    prompt.answer("2580");
    const auto key = test::run(ReruvuKlucz::create(environment(chip.tcti())));
    prompt.answer("0000");
    EXPECT_EQ(failure([&] { (void)test::run(key.sign("x", "r")); }), Case::zlySekret);
    prompt.answer(std::nullopt);
    EXPECT_EQ(failure([&] { (void)test::run(key.sign("x", "r")); }), Case::odmowa);
    prompt.answer("2580");
    // One wrong PIN and a cancel leave the key usable.
    const auto signature = test::run(key.sign("x", "r"));
    EXPECT_TRUE(P256::verify(key.pub(), "x", bytesOf(signature)));

    // The chip counts wrong PINs and, past its limit, refuses even the right one for a while.
    int wrong = 0;
    Case last = Case::zlySekret;
    // Stops at the first result other than zlySekret. The bound of 40 keeps a chip that never
    // locks from looping for ever: last would then still be zlySekret and the check below would
    // fail, printing the number of tries.
    while (last == Case::zlySekret && wrong < 40) {
        prompt.answer("0000");
        last = failure([&] { (void)test::run(key.sign("x", "r")); });
        ++wrong;
    }
    EXPECT_EQ(last, Case::zablokowany) << wrong;
    prompt.answer("2580");
    EXPECT_EQ(failure([&] { (void)test::run(key.sign("x", "r")); }), Case::zablokowany);
    EXPECT_EQ(
        reruvuErrorText(std::make_exception_ptr(KluczBlad(Case::zablokowany)), false),
        "Po zbyt wielu złych PIN-ach układ bezpieczeństwa na jakiś czas wstrzymał klucz Reruvu. Spróbuj później.");
}

TEST_F(TpmKeyTest, AClearedChipsKeyDoesNotLoadButStaysStored)
{
    prompt.answer("2580");
    const auto key = test::run(ReruvuKlucz::create(environment(chip.tcti())));

    // A different chip that answers well still cannot load the key, which is bound to the chip
    // that made it.
    test::Swtpm another{test::freshFolder("tpm")};
    EXPECT_EQ(failure([&] { (void)test::run(ReruvuKlucz::load(environment(another.tcti()))); }), Case::niePasuje);

    // The state is wiped before the restart, so the chip comes up at its address as a new one that
    // does not know the key.
    std::filesystem::remove_all(chip.state());
    std::filesystem::create_directories(chip.state());
    chip.restart();
    EXPECT_EQ(failure([&] { (void)test::run(ReruvuKlucz::load(environment(chip.tcti()))); }), Case::niePasuje);
    prompt.answer("2580");
    // The key object made earlier outlived its chip's state. Signing with it gives uniewazniony,
    // where loading the same item gives niePasuje.
    EXPECT_EQ(failure([&] { (void)test::run(key.sign("x", "r")); }), Case::uniewazniony);
}

TEST_F(TpmKeyTest, AChipThatDoesNotAnswerLeavesTheKeyStored)
{
    prompt.answer("2580");
    (void)test::run(ReruvuKlucz::create(environment(chip.tcti())));
    const auto before = stored();
    const QByteArray silent = "swtpm:host=127.0.0.1,port=1";
    EXPECT_EQ(failure([&] { (void)test::run(ReruvuKlucz::load(environment(silent))); }), Case::brakSecureEnclave);
    // No address at all ends like a silent one: the stored item is a chip key, so with no chip to
    // ask it is out of reach, not damaged.
    EXPECT_EQ(failure([&] { (void)test::run(ReruvuKlucz::load(environment())); }), Case::brakSecureEnclave);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(reruvuErrorText(std::make_exception_ptr(KluczBlad(Case::brakSecureEnclave)), false),
              "Układ bezpieczeństwa (TPM) tego komputera nie odpowiada.");
}

// A chip that does not answer when a key is made, for whatever reason, is no reason to have no key.
TEST_F(TpmKeyTest, AChipThatDoesNotAnswerLeavesTheSoftwareKey)
{
    // The address is taken while the chip still runs and outlives it, which gives a well-formed
    // address with nothing behind it.
    std::optional<test::Swtpm> stopped{test::freshFolder("tpm")};
    const auto gone = stopped->tcti();
    stopped.reset();
    // In the third row the chip itself is running, but the folder given for its software is empty.
    const std::pair<ReruvuKlucz::Environment, const char*> rows[] = {
        {environment("swtpm:host=127.0.0.1,port=1"), "nothing listens"},
        {environment(gone), "a chip that was stopped"},
        {{store, prompt, chip.tcti(), {test::freshFolder("no-tss")}}, "the chip's software is missing"},
    };
    for (const auto& [where, what] : rows) {
        // Without this the second row would end in zapisany, over the key the first one stored.
        store.inner.remove(ReruvuKlucz::item.toString());
        prompt.answer("hasło");
        const auto made = test::run(ReruvuKlucz::create(where));
        EXPECT_TRUE(made.programowy()) << what;
        // The kinds pile up over the rows, so only the last one belongs to this row.
        EXPECT_EQ(prompt.kinds().back(), Ask::newPassphraseChipSilent) << what;
        const auto loaded = test::run(ReruvuKlucz::load(where));
        ASSERT_TRUE(loaded) << what;
        EXPECT_EQ(loaded->pub(), made.pub()) << what;
    }
}

// The operator may give up a key whose chip is away or refuses it, as one that no longer loads; never a
// usable one.
TEST_F(TpmKeyTest, AKeyWhoseChipIsAwayOrRefusesMayGiveWayOnTheOperatorsWord)
{
    prompt.answer("2580");
    const auto first = test::run(ReruvuKlucz::create(environment(chip.tcti())));
    const QByteArray silent = "swtpm:host=127.0.0.1,port=1";
    EXPECT_EQ(failure([&] { (void)test::run(ReruvuKlucz::load(environment(silent))); }), Case::brakSecureEnclave);
    const ReruvuKlucz::Environment noSoftware{store, prompt, chip.tcti(), {test::freshFolder("no-tss")}};
    EXPECT_EQ(failure([&] { (void)test::run(ReruvuKlucz::load(noSoftware)); }), Case::brakSecureEnclave);
    prompt.answer("hasło");
    // No key is named here, and none has to be: a key whose chip is away does not load, which is
    // enough for replace(). With the chip silent, the new one is a software key.
    const auto away = test::run(ReruvuKlucz::replace(environment(silent)));
    EXPECT_TRUE(away.programowy());
    EXPECT_NE(away.pub(), first.pub());

    // The software key just made loads without a chip, so it has to go before a chip key can be
    // made in its place.
    store.inner.remove(ReruvuKlucz::item.toString());
    prompt.answer("2580");
    const auto second = test::run(ReruvuKlucz::create(environment(chip.tcti())));
    // Set only after the key was made, so the chip now refuses a key of its own making. That ends
    // in uszkodzony, apart from brakSecureEnclave for a chip that is away.
    chip.setOwnerPassword("właściciel");
    EXPECT_EQ(failure([&] { (void)test::run(ReruvuKlucz::load(environment(chip.tcti()))); }), Case::uszkodzony);
    prompt.answer("hasło");
    const auto refused = test::run(ReruvuKlucz::replace(environment(chip.tcti())));
    EXPECT_TRUE(refused.programowy());
    EXPECT_EQ(prompt.kinds().back(), Ask::newPassphraseChipRefused);
    const auto loaded = test::run(ReruvuKlucz::load(environment(chip.tcti())));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->pub(), refused.pub());
    EXPECT_NE(loaded->pub(), second.pub());
}

// A forgotten PIN or passphrase leaves a key that loads but never signs: on the operator's word a new one
// takes its place, and only over that very key.
TEST_F(TpmKeyTest, AKeyWhoseSecretIsForgottenGivesWayOnlyWhenNamed)
{
    for (const bool inChip : {true, false}) {
        SCOPED_TRACE(inChip ? "chip" : "software");
        store.inner.remove(ReruvuKlucz::item.toString());
        // One environment serves the whole round, so making, replacing and loading all see the
        // same chip or the same lack of one.
        const auto where = environment(inChip ? std::optional(chip.tcti()) : std::nullopt);
        prompt.answer("2580");
        const auto key = test::run(ReruvuKlucz::create(where));
        prompt.answer("0000");
        EXPECT_EQ(failure([&] { (void)test::run(key.sign("x", "r")); }), Case::zlySekret);
        const auto before = stored();

        // From here to the check of this count no answer is scripted, as each call has to fail
        // before it would ask.
        const auto asked = prompt.asked();
        EXPECT_EQ(failure([&] { (void)test::run(ReruvuKlucz::replace(where)); }), Case::zapisany);
        // These 65 bytes have the length and the first byte of a public key, but are not the
        // stored one's.
        EXPECT_EQ(failure([&] { (void)test::run(ReruvuKlucz::replace(where, QByteArray(65, '\x04'))); }),
                  Case::zapisany);
        EXPECT_EQ(failure([&] { (void)test::run(ReruvuKlucz::create(where)); }), Case::zapisany);
        EXPECT_EQ(stored(), before);
        // Another item in the forgotten key's place, one that does not load, was never given up either.
        const QByteArray damaged = R"({"rodzaj":"programowy"})";
        store.inner.write(damaged, ReruvuKlucz::item.toString());
        // With no key named, replace() would take this damaged item's place. Naming a key narrows
        // the permission to that key, and the item here is not it.
        EXPECT_EQ(failure([&] { (void)test::run(ReruvuKlucz::replace(where, key.pub())); }), Case::zapisany);
        EXPECT_EQ(stored(), damaged);
        // The forgotten key goes back, so that the replacement below finds the very key it names.
        store.inner.write(*before, ReruvuKlucz::item.toString());
        EXPECT_EQ(prompt.asked(), asked) << "nothing asked over a key that was not given up";

        prompt.answer("1357");
        const auto made = test::run(ReruvuKlucz::replace(where, key.pub()));
        EXPECT_NE(made.pub(), key.pub());
        const auto loaded = test::run(ReruvuKlucz::load(where));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->pub(), made.pub());
    }
}

// The operator is asked for the new key's secret for as long as they like; what was given up may come
// back meanwhile, or another key be stored, and is then never written over.
TEST_F(TpmKeyTest, AKeyThatCameBackWhileItsReplacementWasAskedForStays)
{
    prompt.answer("2580");
    const auto first = test::run(ReruvuKlucz::create(environment(chip.tcti())));
    const auto kept = *stored();
    const QByteArray other = R"({"rodzaj":"programowy"})";
    // Each row gives something that happens while the prompt is up and the item that must be
    // stored afterwards. The item in the second row does not load either, yet it stays, because it
    // is not the one that was there when the replacement began.
    const struct {
        const char* what;
        std::function<void()> meanwhile;
        QByteArray stays;
    } cases[] = {
        {"the chip answers again", [&] { chip.start(); }, kept},
        {"another key was stored", [&] { store.inner.write(other, ReruvuKlucz::item.toString()); }, other},
    };
    for (const auto& [what, meanwhile, stays] : cases) {
        SCOPED_TRACE(what);
        store.inner.write(kept, ReruvuKlucz::item.toString());
        // The chip has to be away at the start, or replace() would refuse the usable key at once
        // and never reach the prompt.
        chip.stop();
        EXPECT_EQ(failure([&] { (void)test::run(ReruvuKlucz::load(environment(chip.tcti()))); }),
                  Case::brakSecureEnclave);
        prompt.whileAsked = meanwhile;
        // The operator does give a secret, so the refusal comes from looking again after the
        // prompt, not from a cancel.
        prompt.answer("hasło");
        EXPECT_EQ(failure([&] { (void)test::run(ReruvuKlucz::replace(environment(chip.tcti()))); }), Case::zapisany);
        // The hook refers to this round's step and would run again at any later prompt.
        prompt.whileAsked = nullptr;
        EXPECT_EQ(stored(), stays);
        // In the second row the chip is still down at this point.
        chip.start();
    }
    // The last row left the other item in the store, so the first key is put back before it is
    // loaded.
    store.inner.write(kept, ReruvuKlucz::item.toString());
    const auto loaded = test::run(ReruvuKlucz::load(environment(chip.tcti())));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->pub(), first.pub()) << "the key the server knows is still there";
}

// The login is signed by the operator key of either kind, every later request by the session's key.
TEST_F(TpmKeyTest, LoginIsSignedByEitherKindOfKey)
{
    SystemClock clock;
    CurlHttpClient http{clock};
    for (const bool inChip : {true, false}) {
        store.inner.remove(ReruvuKlucz::item.toString());
        prompt.answer("2580");
        const auto key =
            test::run(ReruvuKlucz::create(environment(inChip ? std::optional(chip.tcti()) : std::nullopt)));
        test::ConsoleServer console{key.pub()};
        ReruvuKlient client(console.server(), http, clock);
        console.then(test::ConsoleServer::loginAnswer());
        // This second answer is for the signature of the login; the first one went to making the
        // key.
        prompt.answer("2580");
        test::run(client.login(key));
        console.then({200, "null"});
        // A body of "null" reads as an empty optional, so false here means an answer that was
        // received and understood. No secret is scripted for this request, as the session's key
        // signs it without a prompt.
        EXPECT_FALSE(test::run(client.get<std::optional<RwZespol>>("/v1/zespol")));
        const auto seen = console.seen();
        // An ASSERT, since the lines below index both requests.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_TRUE(seen[0].signatureValid) << inChip;
        EXPECT_TRUE(seen[1].signatureValid) << inChip;
    }
    EXPECT_EQ(prompt.asked(), 4) << "one prompt to make each key, one for each login";
}

} // namespace
} // namespace plivok
