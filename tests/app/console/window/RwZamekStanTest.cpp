/*
 * Runs the lock view's state, RwZamekStan, and the server confirmation, RwPolaczenieStan, against
 * a Reruvu model whose key loading and making the tests control. LockRig builds and starts the
 * model, then attaches the view. A test presses what the operator would press, waits for the work
 * to end where there is any, and compares the face, the reason and the error shown. The secret
 * store belongs to the rig and not to the model, so a stored server or key is still there when a
 * test makes the model again.
 */
#include "app/console/window/lock/RwZamekStan.h"
#include "app/console/window/lock/ConsolePrompt.h"
#include "app/console/window/lock/RwPolaczenieStan.h"

#include "base/Clock.h"
#include "base/Ed25519.h"
#include "base/P256.h"
#include "kit/console/Reruvu.h"
#include "kit/console/ReruvuBlad.h"
#include "kit/console/SixWords.h"
#include "platform/CurlHttpClient.h"
#include "platform/MemorySecretStore.h"

#include "tests/app/console/InstantKey.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"
#include "tools/serwer/StandInSerwer.h"

#include <QCryptographicHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <gtest/gtest.h>

namespace plivok {
namespace {

using Kind = ReruvuStan::Kind;

using test::bytesOf;
using test::InstantKey;

// What the id of a key is, worked out apart from the console's own code.
QString idOf(const QByteArray& key)
{
    // Eight bytes of the SHA-256 give 16 upper-case hex digits, which the tests cut into groups of
    // four as the views do.
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).first(8).toHex().toUpper());
}

// A console model with what the test stores for it, and the lock view's state over it.
struct LockRig {
    explicit LockRig(bool withKey, std::optional<ReruvuSerwer> stored = {})
    {
        // The server must be in the store before make() starts the model, as that is where the
        // model finds it.
        if (stored)
            secrets.write(stored->toJson(), QStringLiteral("reruvu.serwer"));
        const auto pub = bytesOf(signer->key.publicKey());
        // A coroutine lambda reads its captures from the closure and not from the coroutine's
        // frame, so the closure has to outlive the task. It is therefore moved into the
        // environment that the model is given.
        auto load = [withKey, signer = signer, pub](QThreadPool&) -> Task<std::optional<ReruvuKlucz>> {
            // No key is an answer and leads to the face "bezKlucza"; a load that throws leads to
            // "kluczNieczytelny" instead.
            if (!withKey)
                co_return std::nullopt;
            co_return ReruvuKlucz(pub, {}, false, signer);
        };
        // Reads `failure` through `this` at the time of the call, so a test can change the outcome
        // between two presses. The count goes up before the throw, so failed attempts are counted
        // too.
        auto create = [this, signer = signer, pub](QThreadPool&) -> Task<ReruvuKlucz> {
            ++made;
            if (failure)
                throw KluczBlad(*failure);
            co_return ReruvuKlucz(pub, {}, false, signer);
        };
        make({std::move(load), std::move(create)});
    }

    // Can be called again to swap in other key functions: the new model gets the same clock,
    // client, store and pool, and a new view is attached to it. The model is started before the
    // view sees it, so the first face already reflects what was loaded.
    void make(Reruvu::Environment::Keys keys)
    {
        model = std::make_unique<Reruvu>(Reruvu::Environment{
            .clock = clock, .http = http, .secrets = secrets, .keychain = keychain, .klucz = std::move(keys)});
        test::run(model->start());
        lock = std::make_unique<RwZamekStan>();
        lock->setKomputer(QStringLiteral("Ola Nowak"), QStringLiteral("Pracownia"));
        // Stands in for the clipboard: each copied text is appended, so a test can tell one press
        // from two.
        lock->setSchowek([this](const QString& text) { copied.push_back(text); });
        lock->setReruvu(model.get());
    }

    // Makes the model again with keys made in software through `prompt`, and presses "Zrób klucz",
    // which leaves the passphrase's prompt up.
    void makeKeyThrough(ConsolePrompt& prompt)
    {
        // These keys take the place of the lambdas from the constructor, so `made` and `failure`
        // play no part from here on.
        make(Reruvu::Environment::Keys::of({secrets, prompt, std::nullopt}));
        lock->createKey();
        ASSERT_TRUE(test::waitFor([&] { return prompt.shown(); }));
    }

    ~LockRig()
    {
        // The view goes before the model it looks at. The pool is drained last, while the store
        // and the client that its work may use are still alive.
        lock.reset();
        model.reset();
        keychain.waitForDone();
    }

    [[nodiscard]] QByteArray pub() const { return bytesOf(signer->key.publicKey()); }

    // Shared with the key lambdas and the keys they return, so it lives as long as the last of
    // them.
    std::shared_ptr<InstantKey> signer = std::make_shared<InstantKey>();
    ManualClock clock;
    SystemClock realClock;
    CurlHttpClient http{realClock};
    MemorySecretStore secrets;
    QThreadPool keychain;
    int made = 0;
    std::optional<KluczBlad::Case> failure;
    std::vector<QString> copied;
    std::unique_ptr<Reruvu> model;
    std::unique_ptr<RwZamekStan> lock;
};

// The private half is dropped at once, so nothing in a test can sign as this server.
QByteArray serverKey()
{
    return bytesOf(Ed25519::PrivateKey::generate().publicKey());
}

// Needs a url that UrlText::parse accepts, since the result is dereferenced at once. Two calls
// with the same url give different servers, because each makes a new key; a test that compares
// servers has to keep the one it made.
ReruvuSerwer server(const QString& url)
{
    return {*UrlText::parse(url), serverKey()};
}

QString linkTo(const QString& url, const QByteArray& key)
{
    return "vesmarick://reruvu?u=" + QString::fromLatin1(QUrl::toPercentEncoding(url))
           + "&s=" + QString::fromLatin1(key.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

TEST(RwZamekStan, ShowsTheFaceOfWhatIsMissing)
{
    {
        LockRig rig(false);
        EXPECT_EQ(rig.lock->twarz(), "bezKlucza");
        EXPECT_TRUE(rig.lock->slowa().isEmpty());
        // Both the id and the server's name are empty here, which leaves two spaces before the
        // dot.
        EXPECT_EQ(rig.lock->kluczLinia(), "klucz tego komputera:  · ");
        EXPECT_TRUE(rig.lock->rodzajKlucza().isEmpty());
    }
    {
        LockRig rig(true);
        EXPECT_EQ(rig.lock->twarz(), "bezSerwera");
        const auto words = sixWords(rig.pub());
        EXPECT_EQ(rig.lock->slowa(), QStringList(words.begin(), words.end()));
        // The lock view shows only the first 8 of the id's 16 digits.
        const auto id = idOf(rig.pub());
        EXPECT_EQ(rig.lock->kluczLinia(), "klucz tego komputera: " + id.left(4) + " " + id.mid(4, 4) + " · ")
            << "no server: nothing after the dot";
        EXPECT_EQ(rig.lock->rodzajKlucza(), "Klucz w układzie TPM, chroniony PIN-em.");
    }
    {
        // Nothing is contacted in this block: a stored server next to a key is enough for the
        // closed face.
        LockRig rig(true, server("http://127.0.0.1:9"));
        EXPECT_EQ(rig.lock->twarz(), "zamkniety");
        EXPECT_TRUE(rig.lock->powod().isEmpty());
        EXPECT_TRUE(rig.lock->kluczLinia().endsWith(" · 127.0.0.1"));
        rig.model->close(QStringLiteral("Zamknął się razem z ekranem."));
        EXPECT_EQ(rig.lock->powod(), "Zamknął się razem z ekranem.");
        EXPECT_FALSE(rig.lock->kluczNieznany()) << "only a server that does not know the key offers it again";
    }
}

TEST(RwZamekStan, AKeyTheServerDoesNotKnowCanStillBeHandedToItsOwner)
{
    // The operator opens the link first, then makes the key: the no-server face, which hands the key
    // over, never comes.
    LockRig rig(false);
    StandInSerwer serwer(
        {.stan = test::freshFolder("serwer"), .fixtures = PLIVOK_CONSOLE_FIXTURES, .clock = &rig.clock});
    serwer.start();
    // The link only proposes a server; it becomes the model's server with acceptProposedServer().
    ASSERT_TRUE(rig.model->handleLink(QString::fromStdString(serwer.link())));
    rig.model->acceptProposedServer();
    rig.lock->createKey();
    ASSERT_TRUE(test::waitFor([&] { return !rig.lock->robi(); }));
    // Closed with an empty reason: key and server are both there, and no login has been tried yet.
    ASSERT_EQ(rig.model->stan(), ReruvuStan::zamkniety({}));
    EXPECT_FALSE(rig.lock->kluczNieznany());

    rig.lock->openConsole();
    // openConsole() moves the model to otwiera at once, so zamkniety here is the outcome of the
    // login and not the state from before the press.
    ASSERT_TRUE(test::waitFor([&] { return rig.model->stan().kind == Kind::zamkniety; }));
    EXPECT_EQ(rig.lock->twarz(), "zamkniety");
    EXPECT_EQ(rig.lock->powod(), "Serwer nie zna klucza tego komputera.");
    ASSERT_TRUE(rig.lock->kluczNieznany());
    const auto words = sixWords(rig.pub());
    EXPECT_EQ(rig.lock->slowa(), QStringList(words.begin(), words.end()));
    rig.lock->copyOwnerCommand();
    ASSERT_EQ(rig.copied.size(), 1u);
    EXPECT_TRUE(rig.lock->skopiowano());

    // The owner runs the copied line on the server; "Otwórz" then opens.
    const auto line = rig.copied[0].split(' ');
    ASSERT_EQ(line.mid(0, 4), (QStringList{"sudo", "plivok-serwer", "reruvu", "wlasciciel"}));
    // Seconds since the epoch on the clock the server was given, so that both agree on the time of
    // enrolment.
    const auto at = std::chrono::duration<double>(rig.clock.now().time_since_epoch()).count();
    ASSERT_EQ(serwer.stan().enrolOwner(line[4].toStdString(), "Ola", "Pracownia", at), std::nullopt);
    rig.lock->openConsole();
    ASSERT_TRUE(test::waitFor([&] { return rig.model->stan().kind == Kind::otwarty; }));
    EXPECT_FALSE(rig.lock->kluczNieznany());
    rig.model->close(QStringLiteral("Zamknięty ręcznie."));
    // `serwer` is destroyed before `rig`, so the model has to finish its requests while there is
    // still a server to answer them.
    EXPECT_TRUE(test::waitFor([&] { return rig.model->working() == 0; }));
}

TEST(RwZamekStan, MakesTheKeyAndSaysWhyItCouldNot)
{
    LockRig rig(false);
    rig.failure = KluczBlad::Case::brakSecureEnclave;
    rig.lock->createKey();
    ASSERT_TRUE(test::waitFor([&] { return !rig.lock->robi(); }));
    EXPECT_EQ(rig.lock->blad(),
              reruvuErrorText(std::make_exception_ptr(KluczBlad(KluczBlad::Case::brakSecureEnclave)), false));
    // Without this, the comparison above would also hold if both texts were empty.
    EXPECT_FALSE(rig.lock->blad().isEmpty());
    EXPECT_EQ(rig.lock->twarz(), "bezKlucza");

    rig.failure = KluczBlad::Case::odmowa; // a cancelled prompt says nothing
    rig.lock->createKey();
    ASSERT_TRUE(test::waitFor([&] { return !rig.lock->robi(); }));
    EXPECT_TRUE(rig.lock->blad().isEmpty());

    rig.failure.reset();
    rig.lock->createKey();
    ASSERT_TRUE(test::waitFor([&] { return !rig.lock->robi(); }));
    EXPECT_TRUE(rig.lock->blad().isEmpty());
    EXPECT_EQ(rig.lock->twarz(), "bezSerwera");
    // Two failed attempts and one that worked.
    EXPECT_EQ(rig.made, 3);
}

TEST(RwZamekStan, AKeyThatCannotBeReadIsSaidAndTriedAgainNeverMadeAnew)
{
    LockRig rig(false, server("http://127.0.0.1:9"));
    bool locked = true;
    // Taken before make() and copied into the lambda, as is the signer, so the key that finally
    // loads is the rig's own.
    const auto pub = rig.pub();
    // `locked` is captured by reference, so clearing it later changes what the next load does
    // without making the model again.
    rig.make({[&locked, signer = rig.signer, pub](QThreadPool&) -> Task<std::optional<ReruvuKlucz>> {
                  if (locked)
                      throw KluczBlad(KluczBlad::Case::nieczytelny);
                  co_return ReruvuKlucz(pub, {}, false, signer);
              },
              [&rig](QThreadPool&) -> Task<ReruvuKlucz> {
                  ++rig.made;
                  throw KluczBlad(KluczBlad::Case::nieczytelny);
              }});
    EXPECT_EQ(rig.lock->twarz(), "kluczNieczytelny");
    EXPECT_EQ(rig.lock->powod(),
              reruvuErrorText(std::make_exception_ptr(KluczBlad(KluczBlad::Case::nieczytelny)), false));
    // The key is still locked, so this retry fails like the first load and must leave the face as
    // it was.
    rig.lock->retryKey();
    EXPECT_TRUE(test::waitFor([&] { return rig.model->working() == 0; }));
    EXPECT_EQ(rig.lock->twarz(), "kluczNieczytelny");

    locked = false;
    rig.lock->retryKey();
    EXPECT_TRUE(test::waitFor([&] { return rig.lock->twarz() == "zamkniety"; }));
    EXPECT_TRUE(rig.lock->powod().isEmpty());
    // The function that makes a key was not called, neither by the failed loads nor by the
    // retries.
    EXPECT_EQ(rig.made, 0);
}

TEST(RwZamekStan, MakesOneKeyAtATime)
{
    LockRig rig(false);
    ConsolePrompt prompt(nullptr);
    // The making stays under way for as long as the prompt is unanswered, which gives the presses
    // below something to collide with.
    rig.makeKeyThrough(prompt);
    EXPECT_TRUE(rig.lock->robi());
    rig.lock->createKey();
    // A window opened anew has a lock view of its own, which sees the key being made all the same.
    RwZamekStan another;
    another.setReruvu(rig.model.get());
    EXPECT_TRUE(another.robi());
    another.createKey();
    prompt.cancel();
    EXPECT_FALSE(prompt.shown()) << "neither press asked anything more";
    // Both views follow the same model, so the one cancel has to end the work in both.
    ASSERT_TRUE(test::waitFor([&] { return !rig.lock->robi() && !another.robi(); }));
}

// Each reason a stored key cannot be read has its own way on: waiting for it, or a new key in its place.
TEST(RwZamekStan, AKeyThatCannotBeReadOffersWhatItsReasonAllows)
{
    const QString waits = "Klucz zostaje, jaki był. Reruvu sięgnie po niego sam, gdy tylko się da.";
    const QString chipAway = QString::fromUtf8(
        "Klucz zostaje, jaki był, i\u00A0Reruvu sięgnie po niego sam, gdy układ znów go wyda. Możesz też zrobić "
        "nowy klucz w jego miejsce, ale serwer pozna go dopiero wtedy, gdy właściciel doda go na nowo.");
    const QString gone = "Ten klucz już nie wróci, więc Reruvu przestał go szukać.";
    struct Row {
        KluczBlad::Case failure;
        bool retry;
        bool replace;
        QString next;
    };
    // An unreadable key can only be waited for, and one that does not match can only be replaced.
    // The two cases between them allow both, as the key may come back but need not.
    const Row rows[] = {
        {KluczBlad::Case::nieczytelny, true, false, waits},
        {KluczBlad::Case::brakSecureEnclave, true, true, chipAway},
        {KluczBlad::Case::uszkodzony, true, true, chipAway},
        {KluczBlad::Case::niePasuje, false, true, gone},
    };
    for (const auto& row : rows) {
        LockRig rig(false, server("http://127.0.0.1:9"));
        // Shared by the load and the replace function: load throws for as long as it holds a
        // reason, and a replacement clears it.
        auto failing = std::make_shared<std::optional<KluczBlad::Case>>(row.failure);
        const auto pub = rig.pub();
        auto key = [signer = rig.signer, pub] { return ReruvuKlucz(pub, {}, false, signer); };
        // The three functions load, make and replace a key, in that order. Only the second counts
        // in `made`.
        rig.make({[failing, key](QThreadPool&) -> Task<std::optional<ReruvuKlucz>> {
                      if (*failing)
                          throw KluczBlad(**failing);
                      co_return key();
                  },
                  [&rig, key](QThreadPool&) -> Task<ReruvuKlucz> {
                      ++rig.made;
                      co_return key();
                  },
                  [failing, key](QThreadPool&, std::optional<QByteArray>) -> Task<ReruvuKlucz> {
                      failing->reset();
                      co_return key();
                  }});
        const auto name = KluczBlad::name(row.failure);
        ASSERT_EQ(rig.lock->twarz(), "kluczNieczytelny") << name;
        EXPECT_FALSE(rig.lock->powod().isEmpty()) << name;
        EXPECT_EQ(rig.lock->moznaPonowic(), row.retry) << name;
        EXPECT_EQ(rig.lock->moznaZastapic(), row.replace) << name;
        EXPECT_EQ(rig.lock->coDalej(), row.next) << name;
        // Pressed in every row, also where no replacement is offered. There it must do nothing:
        // for nieczytelny the face stays "kluczNieczytelny", while the other three rows reach
        // "zamkniety".
        rig.lock->replaceKey();
        EXPECT_TRUE(test::waitFor([&] { return rig.model->working() == 0; })) << name;
        EXPECT_EQ(rig.lock->twarz(), row.replace ? "zamkniety" : "kluczNieczytelny") << name;
        // A replacement goes through its own function and not through the one for a first key.
        EXPECT_EQ(rig.made, 0) << name;
    }
}

// A forgotten passphrase: the closed face offers a new key in the old one's place, says what that means,
// and makes it only when pressed.
TEST(RwZamekStan, AForgottenSecretOffersANewKeyInItsPlace)
{
    LockRig rig(false, server("http://127.0.0.1:9"));
    ConsolePrompt prompt(nullptr);
    rig.makeKeyThrough(prompt);
    // A new passphrase is given twice; the logins below give it once and leave the second field
    // empty.
    ASSERT_TRUE(prompt.answer("hasło klucza", "hasło klucza"));
    ASSERT_TRUE(test::waitFor([&] { return rig.model->working() == 0; }));
    ASSERT_EQ(rig.lock->twarz(), "zamkniety");
    // The public key and the stored entry are kept to show later that a wrong passphrase changed
    // neither, and that the replacement changed both.
    const auto first = rig.model->klucz()->pub();
    const auto stored = rig.secrets.load(ReruvuKlucz::item.toString());
    EXPECT_FALSE(rig.lock->moznaZastapic());

    // One login attempt: it cancels the prompt for nullopt and otherwise answers with the given
    // passphrase. It returns only when the model has no work left, so the checks that follow see
    // the outcome. The ASSERT macros leave just this lambda, which is why it returns nothing.
    const auto login = [&](std::optional<QString> secret) {
        rig.lock->openConsole();
        ASSERT_TRUE(test::waitFor([&] { return prompt.shown(); }));
        if (secret)
            ASSERT_TRUE(prompt.answer(*secret, {}));
        else
            prompt.cancel();
        ASSERT_TRUE(test::waitFor([&] { return rig.model->working() == 0; }));
    };
    login(std::nullopt);
    EXPECT_FALSE(rig.lock->moznaZastapic()) << "a cancel offers nothing";
    // A wrong passphrase, unlike a cancel, is what brings up the offer.
    login(QStringLiteral("inne hasło"));
    EXPECT_EQ(rig.lock->twarz(), "zamkniety");
    EXPECT_TRUE(rig.lock->moznaZastapic());
    EXPECT_EQ(rig.lock->coDalej(),
              "Jeśli nie pamiętasz PIN-u ani hasła, możesz zrobić nowy klucz w jego miejsce, ale serwer pozna go "
              "dopiero wtedy, gdy właściciel doda go na nowo.");
    EXPECT_EQ(rig.secrets.load(ReruvuKlucz::item.toString()), stored) << "nothing changes until the operator asks";

    // The replacement asks for a passphrase of its own, so the old one is not needed.
    rig.lock->replaceKey();
    ASSERT_TRUE(test::waitFor([&] { return prompt.shown(); }));
    ASSERT_TRUE(prompt.answer("nowe hasło", "nowe hasło"));
    ASSERT_TRUE(test::waitFor([&] { return rig.model->working() == 0; }));
    EXPECT_TRUE(rig.lock->blad().isEmpty()) << rig.lock->blad().toStdString();
    ASSERT_TRUE(rig.model->klucz());
    EXPECT_NE(rig.model->klucz()->pub(), first);
    EXPECT_NE(rig.secrets.load(ReruvuKlucz::item.toString()), stored);
    // With the new key in place the offer is withdrawn, and the reason left by the failed login is
    // gone as well.
    EXPECT_FALSE(rig.lock->moznaZastapic());
    EXPECT_EQ(rig.model->stan(), ReruvuStan::zamkniety({}));
}

TEST(RwZamekStan, TheKeysPromptGoesWithTheModel)
{
    LockRig rig(false);
    ConsolePrompt prompt(nullptr);
    rig.makeKeyThrough(prompt);
    // The model goes while the making still waits for the passphrase and the view is still
    // attached. The prompt must close, the view must stop reporting work, and no half-made key may
    // be stored.
    rig.model.reset();
    EXPECT_FALSE(prompt.shown());
    EXPECT_FALSE(rig.lock->robi());
    EXPECT_FALSE(rig.secrets.load(ReruvuKlucz::item.toString()));
}

TEST(RwZamekStan, CopiesTheOwnersLineAtEveryPress)
{
    LockRig rig(true);
    // The first name alone goes into the line, so "Ola Maria Nowak" gives 'Ola'. The computer's
    // name holds both kinds of quotes to try the shell quoting.
    rig.lock->setKomputer(QStringLiteral("Ola Maria Nowak"), QStringLiteral("Mac \"mini\" it's!"));
    const auto keyText =
        QString::fromLatin1(rig.pub().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    // 65 bytes in base64 without padding: 65 * 8 / 6, rounded up, is 87.
    EXPECT_EQ(keyText.size(), 87);
    EXPECT_EQ(rig.lock->kluczTekst(), keyText);

    rig.lock->copyOwnerCommand();
    rig.lock->copyOwnerCommand();
    // Inside single quotes the shell takes double quotes as they are. An apostrophe has to end the
    // quoted part, follow escaped and open a new one, so it's becomes it'\''s.
    const QString line = "sudo plivok-serwer reruvu wlasciciel " + keyText + R"( 'Ola' 'Mac "mini" it'\''s!')";
    EXPECT_EQ(rig.copied, (std::vector{line, line}));
    EXPECT_TRUE(rig.lock->skopiowano());
}

TEST(RwZamekStan, TakesOnlyAConsoleLink)
{
    LockRig rig(true);
    const auto key = serverKey();
    const auto good = linkTo("https://reruvu.example", key);
    // Each entry breaks one thing: blank, empty, wrong scheme, wrong host part, a server without
    // https, and a key cut from 43 to 41 characters, which no longer gives 32 bytes.
    // section("&s=", 1) takes the key out of the good link.
    const QString refused[] = {
        "   ",
        "",
        "https://reruvu?u=https%3A%2F%2Freruvu.example&s=" + good.section("&s=", 1),
        "vesmarick://pair?u=https%3A%2F%2Freruvu.example&s=" + good.section("&s=", 1),
        linkTo("http://reruvu.example", key),
        good.chopped(2),
    };
    for (const auto& text : refused) {
        rig.lock->setLink(text);
        EXPECT_EQ(rig.lock->moznaLaczyc(), !text.isEmpty()) << "blanks still let the button be pressed";
        // Called for the empty text too, where the button cannot be pressed; it must still refuse
        // and propose nothing.
        rig.lock->connectWithLink();
        EXPECT_EQ(rig.lock->blad(), "To nie jest link Reruvu.") << text.toStdString();
        EXPECT_FALSE(rig.model->propozycja()) << text.toStdString();
    }

    // The blanks and the line break around the link are ignored when it is read, and the error
    // left by the last refused text must go.
    const auto pasted = "  " + good + "\n";
    rig.lock->setLink(pasted);
    rig.lock->connectWithLink();
    EXPECT_TRUE(rig.lock->blad().isEmpty());
    EXPECT_EQ(rig.lock->link(), pasted) << "the field keeps what was pasted";
    ASSERT_TRUE(rig.model->propozycja());
    EXPECT_EQ(rig.model->propozycja()->klucz, key);
    EXPECT_EQ(rig.model->propozycja()->url.text(), "https://reruvu.example");
}

TEST(RwZamekStan, OpeningGoesOnWithoutTheLockView)
{
    // A server that takes the connection and never answers keeps the login waiting.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // The port is known only after listen(), which picked a free one.
    LockRig rig(true, server("http://127.0.0.1:" + QString::number(silent.serverPort())));
    rig.lock->openConsole();
    EXPECT_TRUE(rig.lock->otwiera());
    // The login belongs to the model, so destroying the view must not cancel it.
    rig.lock.reset();
    EXPECT_EQ(rig.model->stan().kind, Kind::otwiera);
    // There has to be a pending connection before one can be taken and aborted.
    ASSERT_TRUE(test::waitFor([&] { return silent.hasPendingConnections(); }));
    silent.nextPendingConnection()->abort(); // the login now fails, and the model must still hear of it
    ASSERT_TRUE(test::waitFor([&] { return rig.model->stan().kind == Kind::zamkniety; }));
    EXPECT_FALSE(rig.model->stan().powod.isEmpty());
}

TEST(RwPolaczenieStan, ShowsTheProposedServerAndItsWholeKeyId)
{
    LockRig rig(true);
    RwPolaczenieStan confirm;
    confirm.setReruvu(rig.model.get());
    EXPECT_FALSE(confirm.shown());

    const auto proposed = server("https://reruvu.zapas.example");
    rig.model->setPropozycja(proposed);
    ASSERT_TRUE(confirm.shown());
    EXPECT_EQ(confirm.naglowek(), "Połączyć z reruvu.zapas.example?");
    const auto id = idOf(proposed.klucz);
    // The confirmation shows all 16 digits, where the lock view shows 8.
    EXPECT_EQ(confirm.kluczId(), id.left(4) + " " + id.mid(4, 4) + " " + id.mid(8, 4) + " " + id.mid(12, 4));
    EXPECT_TRUE(confirm.ostrzezenie().isEmpty()) << "no server yet";

    // Accepting turns the proposal into the model's server, which also hides the confirmation.
    confirm.connectServer();
    EXPECT_FALSE(confirm.shown());
    ASSERT_TRUE(rig.model->serwer());
    EXPECT_EQ(*rig.model->serwer(), proposed);
    EXPECT_EQ(rig.model->stan(), ReruvuStan::zamkniety({}));

    // A second proposal, now with a server in place that it would push out.
    rig.model->setPropozycja(server("https://inny.example"));
    EXPECT_EQ(confirm.ostrzezenie(),
              "Teraz ten komputer jest połączony z reruvu.zapas.example. Tamto połączenie zniknie.")
        << "the current server, not the proposed one";
    // Cancelling drops just the proposal and leaves the current server alone.
    confirm.cancel();
    EXPECT_FALSE(rig.model->propozycja());
    EXPECT_EQ(*rig.model->serwer(), proposed);
}

TEST(RwPolaczenieStan, NamesAServerByItsHostOrElseItsWholeAddress)
{
    // Port, path and the brackets of an IPv6 address are left out. An address without a host has
    // nothing shorter to show, so it appears whole.
    const std::pair<QString, QString> cases[] = {
        {"https://reruvu.example:8443/v1", "reruvu.example"},
        {"http://[::1]:80", "::1"},
        {"https:///bez-hosta", "https:///bez-hosta"},
        {"urn:reruvu", "urn:reruvu"},
    };
    for (const auto& [url, name] : cases)
        EXPECT_EQ(rwServerName(server(url)), name) << url.toStdString();
    EXPECT_EQ(rwFullKeyIdDisplay("9F3A07C2D41B88E0"), "9F3A 07C2 D41B 88E0");
    // A length that is no multiple of four leaves a short last group, with no blank after it.
    EXPECT_EQ(rwFullKeyIdDisplay("9F3A07"), "9F3A 07");
}

} // namespace
} // namespace plivok
