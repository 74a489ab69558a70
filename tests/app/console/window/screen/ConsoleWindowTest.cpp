#include "base/Ed25519.h"
#include "base/P256.h"
#include "base/Strings.h"
#include "kit/console/Reruvu.h"
#include "platform/CurlHttpClient.h"
#include "platform/MemorySecretStore.h"

#include "tests/app/console/InstantKey.h"
#include "tests/app/console/window/screen/ConsoleViews.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"
#include "tools/serwer/StandInSerwer.h"

#include "kit/console/OperatorPrompt.h"
#include "platform/Keychain.h"
#include "tests/kit/console/Swtpm.h"
#include "tests/platform/LockableStore.h"

#include <QClipboard>
#include <QGuiApplication>

#include <QQmlContext>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>

#include <deque>

using namespace plivok;

namespace {

using Kind = ReruvuStan::Kind;

using test::bytesOf;
using test::InstantKey;

// The console's window content over a model that has a key and, when given one, a server: closed.
struct Window : test::ConsoleViews {
    Window() : ConsoleViews(QStringLiteral("import Plivok.Console.Window\n")) {}
    void start(std::optional<ReruvuSerwer> stored)
    {
        // Each call wraps the same shared signer, so the key that is loaded and the key that is
        // made have one public key. The lambda holds its own reference to the signer.
        auto key = [signer = signer]() { return ReruvuKlucz(bytesOf(signer->key.publicKey()), {}, false, signer); };
        // Captures of a coroutine lambda live in the closure and not in the coroutine's frame, so
        // these closures must outlive every task they start.
        start(stored, {[key](QThreadPool&) -> Task<std::optional<ReruvuKlucz>> { co_return key(); },
                       [key](QThreadPool&) -> Task<ReruvuKlucz> { co_return key(); }});
    }
    void start(std::optional<ReruvuSerwer> stored, Reruvu::Environment::Keys keys)
    {
        // With one thread, the jobs given to this pool run one after another and never side by
        // side.
        keychain.setMaxThreadCount(1);
        // Written before the model exists, so that its start finds the server as if an earlier run
        // had stored it. Without a server the entry stays absent.
        if (stored)
            secrets.write(stored->toJson(), QStringLiteral("reruvu.serwer"));
        model = std::make_unique<Reruvu>(Reruvu::Environment{
            .clock = clock,
            .http = http,
            .secrets = secrets,
            .keychain = keychain,
            .klucz = std::move(keys),
        });
        test::run(model->start());
        // The view below names `konsola` in its bindings, so the property has to be set before the
        // QML is loaded.
        scene.engine().rootContext()->setContextProperty(QStringLiteral("konsola"), model.get());
        root = load(R"(ReruvuWidok { width: 1120; height: 720; reruvu: konsola })");
    }
    ~Window() override
    {
        // The scene belongs to the base class and outlives the model, and QML holds the model by a
        // bare pointer. The property is therefore cleared and the scene settled while the model
        // still lives; only then is the model destroyed, and jobs still in the pool are waited
        // for.
        scene.engine().rootContext()->setContextProperty(QStringLiteral("konsola"), nullptr);
        scene.settle();
        model.reset();
        keychain.waitForDone();
    }
    static ReruvuSerwer server(const QString& url)
    {
        // The URL must parse, since the result is dereferenced unchecked. The key is a fresh one
        // at each call, so two servers made here differ in their keys even when their URLs agree.
        return {*UrlText::parse(url), bytesOf(Ed25519::PrivateKey::generate().publicKey())};
    }

    std::shared_ptr<InstantKey> signer = std::make_shared<InstantKey>();
    SystemClock clock;
    CurlHttpClient http{clock};
    MemorySecretStore secrets;
    QThreadPool keychain;
    std::unique_ptr<Reruvu> model;
    QQuickItem* root = nullptr;
};

// The first shown item under `root` whose text is `text`.
QQuickItem* shownWithText(QQuickItem* root, const QString& text)
{
    // Searches depth first and does not test `root` itself. A hidden child is skipped with its
    // whole subtree, so text that is loaded but not on show is not found. That is what lets the
    // tests use a null result as "not offered".
    for (auto* child : root->childItems()) {
        if (!child->isVisible())
            continue;
        // An item without a `text` property yields an empty string here, so an empty `text` would
        // match the first such item.
        if (child->property("text").toString() == text)
            return child;
        if (auto* found = shownWithText(child, text))
            return found;
    }
    return nullptr;
}

} // namespace

TEST_F(Window, AKeyTheServerDoesNotKnowIsOfferedToItsOwnerOnTheClosedLock)
{
    StandInSerwer serwer({.stan = test::freshFolder("serwer"), .fixtures = PLIVOK_SERWER_FIXTURES});
    serwer.start();
    start(ReruvuSerwer{*UrlText::parse(QString::fromStdString(serwer.url())), serwer.publicKey()});
    ASSERT_TRUE(root);
    scene.window().resize(1120, 720); // the whole card, for the click
    EXPECT_FALSE(shownWithText(root, tx("Kopiuj polecenie dla serwera"))) << "nothing to hand over yet";

    key(Qt::Key_Return);
    // Return has already moved the model out of the closed state, so reaching it again means that
    // the login has ended.
    ASSERT_TRUE(test::waitFor([&] { return model->stan().kind == Kind::zamkniety; }));
    scene.settle();
    EXPECT_TRUE(shownWithText(root, tx("Serwer nie zna klucza tego Maca.")));
    auto* copy = shownWithText(root, tx("Kopiuj polecenie dla serwera"));
    auto* open = shownWithText(root, tx("Otwórz"));
    ASSERT_TRUE(copy && open);
    // Both edges are taken in scene coordinates: the bottom of the copy button may touch the top
    // of the open button but not pass it.
    EXPECT_LE(copy->mapToScene({0, copy->height()}).y(), open->mapToScene({0, 0}).y())
        << "the copy button stays clear of the open button";
    click(copy, {copy->width() / 2, copy->height() / 2});
    // The same item is asked again: the button changes its own label once the command is on the
    // clipboard.
    EXPECT_EQ(copy->property("text").toString(), tx("Skopiowane"));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("sudo plivok-serwer reruvu wlasciciel "));
}

TEST_F(Window, ReturnOpensAClosedConsoleWithoutAClickFirst)
{
    // A server that takes the connection and never answers keeps the login waiting.
    QTcpServer silent;
    // No port is given, so the system picks a free one, and `serverPort` tells which.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    start(server("http://127.0.0.1:" + QString::number(silent.serverPort())));
    ASSERT_TRUE(root);
    ASSERT_EQ(model->stan().kind, Kind::zamkniety);
    key(Qt::Key_Return);
    // Read without waiting: the attempt has to be under way once the key press has been handled.
    EXPECT_EQ(model->stan().kind, Kind::otwiera);
    ASSERT_TRUE(test::waitFor([&] { return silent.hasPendingConnections(); }));
    // Dropping the connection ends the wait, and the failed login brings the model back to the
    // closed state.
    silent.nextPendingConnection()->abort();
    ASSERT_TRUE(test::waitFor([&] { return model->stan().kind == Kind::zamkniety; }));
}

// The stored server and the proposed one differ in both URL and key, so each half can tell which
// of them the model holds. Escape must leave the stored one in place, and Return must replace it.
TEST_F(Window, AProposedServerIsRefusedWithEscapeTakenWithReturnAndThenReturnOpens)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    start(server("http://127.0.0.1:9"));
    ASSERT_TRUE(root);
    const auto proposed = server("http://127.0.0.1:" + QString::number(silent.serverPort()));
    model->setPropozycja(proposed);
    scene.settle();
    key(Qt::Key_Escape);
    EXPECT_FALSE(model->propozycja());
    EXPECT_EQ(model->serwer()->url.text(), "http://127.0.0.1:9");

    model->setPropozycja(proposed);
    scene.settle();
    key(Qt::Key_Return);
    EXPECT_FALSE(model->propozycja());
    // The key is compared because it is generated per call of `server`, so only the proposal
    // itself can match.
    EXPECT_EQ(model->serwer()->klucz, proposed.klucz);
    // Compares the whole state and not just its kind: closed, with no reason given. Taking a
    // proposal does not start a login by itself.
    ASSERT_EQ(model->stan(), ReruvuStan::zamkniety({}));

    // The confirmation gone, Return is the lock view's again.
    scene.settle(400);
    key(Qt::Key_Return);
    EXPECT_EQ(model->stan().kind, Kind::otwiera);
    // The connection arrives at the socket of the proposed server, so the login uses the address
    // just taken.
    ASSERT_TRUE(test::waitFor([&] { return silent.hasPendingConnections(); }));
    silent.nextPendingConnection()->abort();
    ASSERT_TRUE(test::waitFor([&] { return model->stan().kind == Kind::zamkniety; }));
}

namespace {

// Answers every prompt with the next secret given, and counts them.
class Answers final : public OperatorPrompt {
public:
    // The question is recorded before the secrets are looked at, so `asked` also counts prompts
    // that went unanswered. With no secret left the answer is empty, as if the operator had given
    // none.
    Task<std::optional<SecretBytes>> ask(Ask what, QString) override
    {
        asked.push_back(what);
        if (secrets.empty())
            co_return std::nullopt;
        // Built from a view of the front element, which `pop_front` destroys, so the secret has to
        // be made before the pop.
        SecretBytes secret(QByteArrayView(secrets.front()));
        secrets.pop_front();
        co_return std::optional<SecretBytes>(std::move(secret));
    }
    // Given out from the front, one per prompt. A test pushes each secret just before the step
    // that asks for it.
    std::deque<QByteArray> secrets;
    std::vector<Ask> asked;
};

// The console's window over keys made in a software TPM of the test's own, and what the lock view offers
// when that chip is gone, cleared or locked away.
struct KeyWindow : Window {
    // Members are initialised in the order of their declaration, so `chip` exists by the time its
    // address is read for `tcti`.
    KeyWindow() : chip(std::in_place, test::freshFolder("tpm")), tcti(chip->tcti()) {}
    // A key made in the chip, under the PIN 2580.
    void makeChipKey()
    {
        // Creating the key asks for a PIN, so the answer must be queued first. The chip must still
        // be there, as its address is taken from it directly.
        prompt.secrets.push_back("2580");
        (void)test::run(ReruvuKlucz::create({store, prompt, chip->tcti()}));
    }
    void startOver(SecretStore& keys)
    {
        // The address in `tcti` is handed over whether or not the chip still runs, which lets a
        // test start the console with its chip already gone. The server URL only gives the model
        // something stored to log in to.
        start(server("http://127.0.0.1:9"), Reruvu::Environment::Keys::of({keys, prompt, tcti}));
        ASSERT_TRUE(root);
        scene.window().resize(1120, 720);
        scene.settle();
    }
    [[nodiscard]] QQuickItem* shown(const QString& text) const { return shownWithText(root, text); }
    void press(const QString& label)
    {
        // The label must be on show at this moment. A failed assertion leaves only this helper,
        // and the test that called it goes on.
        auto* button = shown(label);
        ASSERT_TRUE(button) << label.toStdString();
        click(button, {button->width() / 2, button->height() / 2});
    }

    // Optional, so that a test can take the chip away with `reset` in the middle of its run.
    std::optional<test::Swtpm> chip;
    // A copy of the chip's address, kept apart from `chip` so that it remains usable after
    // `reset`.
    QByteArray tcti;
    MemorySecretStore store;
    // Holds no key, so once unlocked it leads to the state without a key and not to a closed
    // console.
    test::LockableStore keyring;
    Answers prompt;
};

QString replaceLabel()
{
    // Translated when called, not while the program's globals are being set up.
    return tx("Zrób nowy klucz w jego miejsce");
}

QString retryLabel()
{
    return tx("Spróbuj jeszcze raz");
}

// What the face says of a key whose chip may give it up again, beside the offer of a new one.
QString mayWaitOrGiveWay()
{
    // `shownWithText` compares whole strings, so this must match the face to the letter, the
    // no-break space included.
    return tx("Klucz zostaje, jaki był, i\u00A0Reruvu sięgnie po niego sam, gdy układ znów go wyda. Możesz też "
              "zrobić nowy klucz w jego miejsce, ale serwer pozna go dopiero wtedy, gdy właściciel doda go na nowo.");
}

} // namespace

TEST_F(KeyWindow, AKeyWhoseChipIsAwayMayWaitForItOrGiveWayToANewOne)
{
    makeChipKey();
    // The stored bytes are kept to show later that the old key was left alone until the operator
    // chose a new one.
    const auto stored = store.load(ReruvuKlucz::item.toString());
    chip.reset(); // the chip goes away, its key with it for now
    startOver(store);
    ASSERT_EQ(model->stan().kind, Kind::kluczNieczytelny);
    EXPECT_TRUE(shown(tx("Ten Mac nie ma Secure Enclave.")));
    EXPECT_TRUE(shown(mayWaitOrGiveWay()));
    EXPECT_TRUE(shown(retryLabel()));
    EXPECT_EQ(store.load(ReruvuKlucz::item.toString()), stored) << "nothing written before the operator chose";

    prompt.secrets.push_back("hasło nowego klucza");
    press(replaceLabel());
    // The state left behind was an unreadable key, so a closed state with no reason means that the
    // new key is made and in use.
    ASSERT_TRUE(test::waitFor([&] { return model->stan() == ReruvuStan::zamkniety({}); }));
    // With the chip gone the replacement can only be a software key, which is why the prompt asks
    // for a passphrase for it.
    EXPECT_TRUE(model->klucz()->programowy());
    EXPECT_EQ(prompt.asked.back(), OperatorPrompt::Ask::newPassphraseChipSilent);
    EXPECT_NE(store.load(ReruvuKlucz::item.toString()), stored);
}

// A forgotten PIN: the closed face that says so also offers a new key in the key's place, and says that the
// server knows it only once the owner adds it.
TEST_F(KeyWindow, AWrongPinOffersANewKeyInTheKeysPlace)
{
    makeChipKey();
    startOver(store);
    ASSERT_EQ(model->stan(), ReruvuStan::zamkniety({}));
    const auto first = model->klucz()->pub();
    const auto stored = store.load(ReruvuKlucz::item.toString());
    EXPECT_FALSE(shown(replaceLabel())) << "nothing offered before a login was refused";

    // The key was made under 2580, so the chip refuses this PIN.
    prompt.secrets.push_back("0000");
    press(tx("Otwórz"));
    // The kind alone would not do, as the console was closed before the login too. The reason,
    // empty until then, shows that the attempt was made and refused.
    ASSERT_TRUE(test::waitFor([&] { return model->stan().kind == Kind::zamkniety && !model->stan().powod.isEmpty(); }));
    scene.settle();
    EXPECT_TRUE(shown(tx("Jeśli nie pamiętasz PIN-u ani hasła, możesz zrobić nowy klucz w jego miejsce, ale serwer "
                         "pozna go dopiero wtedy, gdy właściciel doda go na nowo.")));
    EXPECT_EQ(store.load(ReruvuKlucz::item.toString()), stored);

    // The replacement gets a PIN of its own; the forgotten one is not asked for first.
    prompt.secrets.push_back("1357");
    press(replaceLabel());
    ASSERT_TRUE(test::waitFor([&] { return model->stan() == ReruvuStan::zamkniety({}); }));
    EXPECT_NE(model->klucz()->pub(), first);
    EXPECT_NE(store.load(ReruvuKlucz::item.toString()), stored);
    scene.settle();
    // The new key leaves a closed state without a reason, and the offer goes with the reason.
    EXPECT_FALSE(shown(replaceLabel()));
}

TEST_F(KeyWindow, AChipClearedWhileTheConsoleRunsOffersANewKeyAtTheRefusedLogin)
{
    makeChipKey();
    startOver(store);
    ASSERT_EQ(model->stan(), ReruvuStan::zamkniety({}));
    // An empty state folder makes the restarted chip come up blank: it answers, but can no longer
    // load the key that it made. The folder must exist again before the restart.
    std::filesystem::remove_all(chip->state());
    std::filesystem::create_directories(chip->state());
    chip->restart();

    // The right PIN, so the refusal can only come from the cleared chip.
    prompt.secrets.push_back("2580");
    key(Qt::Key_Return);
    ASSERT_TRUE(test::waitFor([&] { return model->stan().kind == Kind::kluczNieczytelny; }));
    scene.settle();
    EXPECT_TRUE(shown(tx("Ten klucz już nie wróci, więc Reruvu przestał go szukać.")));
    // A wiped chip cannot give the key back, so trying again is not offered, unlike for a chip
    // that is merely away.
    EXPECT_FALSE(shown(retryLabel()));

    prompt.secrets.push_back("1234");
    press(replaceLabel());
    ASSERT_TRUE(test::waitFor([&] { return model->stan() == ReruvuStan::zamkniety({}); }));
    EXPECT_FALSE(model->klucz()->programowy()) << "the cleared chip makes the new key";
}

TEST_F(KeyWindow, AChipGoneWhileTheConsoleRunsOffersItsWaitAndANewKeyAtTheRefusedLogin)
{
    makeChipKey();
    startOver(store);
    ASSERT_EQ(model->stan(), ReruvuStan::zamkniety({}));
    const auto stored = store.load(ReruvuKlucz::item.toString());
    // Taken away only after the start, so the model still believes in its key and finds out at the
    // login.
    chip.reset();

    prompt.secrets.push_back("2580");
    key(Qt::Key_Return);
    ASSERT_TRUE(test::waitFor([&] { return model->stan().kind == Kind::kluczNieczytelny; }));
    scene.settle();
    EXPECT_TRUE(shown(tx("Ten Mac nie ma Secure Enclave.")));
    EXPECT_TRUE(shown(mayWaitOrGiveWay()));
    EXPECT_TRUE(shown(retryLabel()));
    EXPECT_TRUE(shown(replaceLabel()));
    EXPECT_EQ(store.load(ReruvuKlucz::item.toString()), stored) << "nothing written before the operator chose";
}

TEST_F(KeyWindow, ALockedKeyringIsWaitedForAndNeverOffersANewKey)
{
    // Locked before the start, so the model cannot tell whether the store holds a key at all.
    keyring.locked = true;
    startOver(keyring);
    ASSERT_EQ(model->stan().kind, Kind::kluczNieczytelny);
    EXPECT_TRUE(shown(tx("Klucz zostaje, jaki był. Reruvu sięgnie po niego sam, gdy tylko się da.")));
    // A new key here could displace one that the locked store still holds.
    EXPECT_FALSE(shown(replaceLabel()));
    keyring.locked = false;
    press(retryLabel());
    // The retry reads the store again and finds it empty. That is a different state from an
    // unreadable key.
    ASSERT_TRUE(test::waitFor([&] { return model->stan().kind == Kind::bezKlucza; }));
    // Neither the failed start nor the retry may trouble the operator for a PIN or a passphrase.
    EXPECT_TRUE(prompt.asked.empty());
}
