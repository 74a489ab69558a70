/*
 * Drives a ConsolePrompt as its dialog would. Asking starts an ask in a coroutine and keeps the
 * outcome, while the test plays the operator through answer and cancel. Except in the last test
 * nothing pumps an event loop, so the checks need the ask to be shown, and the waiting task
 * resumed, within the call itself. The fixture counts how often the window is brought up and how
 * often the fields are told to empty. The last test puts a Reruvu model on the same prompt, and
 * there the dialog has to be waited for.
 */
#include "app/console/window/lock/ConsolePrompt.h"

#include "base/Clock.h"
#include "base/Language.h"
#include "kit/console/Reruvu.h"
#include "platform/CurlHttpClient.h"
#include "platform/MemorySecretStore.h"

#include "tests/support/Wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace plivok {
namespace {

using Ask = OperatorPrompt::Ask;
using Answer = std::optional<SecretBytes>;

// One ask started on a scope of its own, and what came of it.
struct Asking {
    // Once this returns, the ask is already with the prompt: the tests look at the dialog on the
    // next line. The coroutine holds a reference to this object, so an Asking must stay where it
    // was built.
    Asking(ConsolePrompt& prompt, Ask what, QString reason)
    {
        // The lambda captures nothing on purpose. Its closure is gone at the end of this statement
        // while the coroutine is still suspended, so whatever it needs comes in as a parameter and
        // is kept in the coroutine frame.
        task = scope.spawn([](ConsolePrompt& prompt, Ask what, QString reason, Asking& self) -> Task<void> {
            self.answer = co_await prompt.ask(what, std::move(reason));
            // Reached only when ask returns, with a secret or without one. A task cancelled while
            // waiting never gets here, which is how the tests tell a cancelled dialog from a
            // cancelled task.
            self.ended = true;
        }(prompt, what, std::move(reason), *this));
    }

    // Gives an empty array both for no answer and for an empty secret, so the tests of cancelling
    // look at answer itself.
    [[nodiscard]] QByteArray bytes() const { return answer ? answer->view().toByteArray() : QByteArray(); }

    Answer answer;
    bool ended = false;
    // Declared after answer and ended, so it is destroyed before the two fields its task writes
    // to.
    Scope scope;
    TaskRef task;
};

struct ConsolePromptTest : ::testing::Test {
    int windows = 0;
    // Stands after windows, which its callback counts up, and before the spy, which needs a living
    // prompt to connect to.
    ConsolePrompt prompt{[this] { ++windows; }};
    QSignalSpy cleared{&prompt, &ConsolePrompt::wyczysc};
};

TEST_F(ConsolePromptTest, HandsOverWhatWasTypedAndClosesTheDialog)
{
    const std::pair<Ask, QString> kinds[] = {{Ask::pin, "pin"}, {Ask::passphrase, "passphrase"}};
    // These two kinds ask for an existing secret, so there is one field to fill and nothing to
    // compare it with.
    for (const auto& [what, name] : kinds) {
        Asking asking(prompt, what, "otworzyć Reruvu");
        ASSERT_TRUE(prompt.shown());
        EXPECT_EQ(prompt.rodzaj(), name);
        EXPECT_TRUE(prompt.tresc().contains("otworzyć Reruvu")) << prompt.tresc().toStdString();
        EXPECT_FALSE(prompt.nowy());
        EXPECT_TRUE(prompt.powtorzenie().isEmpty());
        EXPECT_FALSE(prompt.ready({}, {})) << "nothing typed";

        // The secret goes over as its UTF-8 bytes, whatever the second field holds.
        cleared.clear();
        EXPECT_TRUE(prompt.answer(QString::fromUtf8("zażółć 1"), "ignored"));
        EXPECT_TRUE(asking.ended);
        // Eight characters make twelve bytes: the four Polish letters take two bytes each, the
        // other four one each.
        EXPECT_EQ(asking.bytes(), QByteArray("za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 1"));
        EXPECT_FALSE(prompt.shown());
        EXPECT_TRUE(prompt.rodzaj().isEmpty());
        EXPECT_EQ(cleared.count(), 1) << "the fields are emptied";
    }
    EXPECT_EQ(windows, 2) << "each dialog brings the window up";
    EXPECT_FALSE(prompt.answer("1234", {})) << "nothing is asked any more";
}

TEST_F(ConsolePromptTest, AReasonThatEndsASentenceDoesNotEndTheAskTwice)
{
    // A second key signs a command whose description is a sentence of its own.
    Asking asking(prompt, Ask::passphrase, "podpisać drugim kluczem: Usuń konto (urządzenie: Telefon Anny). ");
    // The reason comes with a full stop and a blank at its end; the finished sentence has a single
    // stop and no blank after it.
    EXPECT_EQ(prompt.tresc(),
              "Wpisz hasło klucza, aby podpisać drugim kluczem: Usuń konto (urządzenie: Telefon Anny).");
}

TEST_F(ConsolePromptTest, AKeyInSoftwareSaysWhetherTheChipIsMissingOrRefused)
{
    // The text must contain says and must not contain never, so a row fails if the two
    // explanations are swapped. The reason stays Polish in the English rows too, as it is the
    // caller's own text.
    struct Row {
        Language::Code language;
        Ask what;
        const char* says;
        const char* never;
    };
    const Row rows[] = {
        {Language::pl, Ask::newPassphrase, "nie ma układu TPM", "odmówił"},
        {Language::pl, Ask::newPassphraseChipRefused, "Układ TPM tego komputera odmówił", "nie ma układu"},
        {Language::en, Ask::newPassphrase, "has no TPM chip", "refused"},
        {Language::en, Ask::newPassphraseChipRefused, "TPM chip of this computer refused", "has no TPM"},
    };
    for (const auto& row : rows) {
        // Bound before the ask and until the end of the round, so the text is both made and read
        // in the row's language.
        const Language::Binding bound{row.language};
        Asking asking(prompt, row.what, "utworzyć klucz Reruvu");
        const auto text = prompt.tresc();
        EXPECT_TRUE(text.contains(QString::fromUtf8(row.says))) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf8(row.never))) << text.toStdString();
        EXPECT_TRUE(text.contains("utworzyć klucz Reruvu")) << text.toStdString();
        EXPECT_EQ(prompt.rodzaj(), "newPassphrase") << "the same dialog";
        EXPECT_TRUE(prompt.nowy());
        prompt.cancel();
    }
}

TEST_F(ConsolePromptTest, CancelGivesNothing)
{
    Asking asking(prompt, Ask::pin, "otworzyć Reruvu");
    prompt.cancel();
    // Cancelling the dialog is an ordinary end of the ask: the task goes on, with no secret in
    // hand.
    EXPECT_TRUE(asking.ended);
    EXPECT_FALSE(asking.answer);
    EXPECT_FALSE(prompt.shown());
    EXPECT_EQ(cleared.count(), 1);
    prompt.cancel(); // nothing shown: nothing happens
}

TEST_F(ConsolePromptTest, ANewSecretIsTypedTheSameTwice)
{
    const std::pair<Ask, QString> kinds[] = {{Ask::newPin, "Wpisane PIN-y się różnią."},
                                             {Ask::newPassphrase, "Wpisane hasła się różnią."}};
    for (const auto& [what, mismatch] : kinds) {
        Asking asking(prompt, what, "utworzyć klucz Reruvu");
        EXPECT_TRUE(prompt.nowy());
        EXPECT_FALSE(prompt.powtorzenie().isEmpty());
        EXPECT_FALSE(prompt.ready("2468", {})) << "the second field is still empty";
        // answer refuses an incomplete pair by itself; it does not count on the caller having
        // looked at ready first.
        EXPECT_FALSE(prompt.answer("2468", {}));

        cleared.clear();
        // A mismatch is no end of the ask: the dialog stays, the task goes on waiting and the
        // operator may try again.
        EXPECT_FALSE(prompt.answer("2468", "2469"));
        EXPECT_EQ(prompt.blad(), mismatch);
        EXPECT_EQ(cleared.count(), 1) << "both are typed again";
        EXPECT_TRUE(prompt.shown());
        EXPECT_FALSE(asking.ended);

        EXPECT_TRUE(prompt.answer("2468", "2468"));
        EXPECT_EQ(asking.bytes(), "2468");
        EXPECT_TRUE(prompt.blad().isEmpty()) << "the next dialog starts without the old complaint";
    }
}

TEST_F(ConsolePromptTest, AsksThatMeetAreShownInTurn)
{
    Asking first(prompt, Ask::pin, "otworzyć Reruvu");
    Asking second(prompt, Ask::pin, "zablokować nadawcę");
    EXPECT_TRUE(prompt.tresc().contains("otworzyć Reruvu"));
    // The second ask waits without bringing up the window; that happens when its turn comes, hence
    // 2 further down.
    EXPECT_EQ(windows, 1);

    // This one call finishes the first ask and puts the second on screen.
    ASSERT_TRUE(prompt.answer("1111", {}));
    EXPECT_EQ(first.bytes(), "1111");
    EXPECT_FALSE(second.ended) << "the second ask is not answered with the first one's secret";
    ASSERT_TRUE(prompt.shown());
    EXPECT_TRUE(prompt.tresc().contains("zablokować nadawcę"));
    EXPECT_EQ(windows, 2);

    prompt.cancel();
    EXPECT_TRUE(second.ended);
    EXPECT_FALSE(second.answer);
    EXPECT_FALSE(prompt.shown());
}

TEST_F(ConsolePromptTest, ATaskThatStopsWaitingTakesItsAskAway)
{
    Asking first(prompt, Ask::pin, "otworzyć Reruvu");
    Asking second(prompt, Ask::passphrase, "zablokować nadawcę");

    second.task.cancel(); // waiting behind the shown one
    EXPECT_EQ(prompt.rodzaj(), "pin");
    // With the second ask already withdrawn nothing is left to take the place of this one, so the
    // dialog closes.
    first.task.cancel(); // the shown one
    EXPECT_FALSE(prompt.shown());
    EXPECT_GE(cleared.count(), 1);
    EXPECT_FALSE(first.ended);
    EXPECT_FALSE(second.ended);

    // A fresh ask shows that the withdrawn ones left nothing behind that would take its answer.
    Asking third(prompt, Ask::pin, "otworzyć Reruvu");
    EXPECT_TRUE(prompt.answer("7", {}));
    EXPECT_EQ(third.bytes(), "7");
}

TEST_F(ConsolePromptTest, AsksStillWaitingEndCancelledWithThePrompt)
{
    // No window callback is given here, and asks are taken all the same.
    auto gone = std::make_unique<ConsolePrompt>(nullptr);
    Asking first(*gone, Ask::pin, "otworzyć Reruvu");
    Asking second(*gone, Ask::pin, "zablokować nadawcę");
    // Destroying the prompt resumes both tasks, the shown one and the queued one, with no secret,
    // so neither hangs.
    gone.reset();
    EXPECT_TRUE(first.ended && second.ended);
    EXPECT_FALSE(first.answer || second.answer);
}

// The console model making its key through the prompt, torn down while the dialog is up.
TEST_F(ConsolePromptTest, TheModelGoingAwayWhileAskingClosesTheDialog)
{
    // What the model is given is declared ahead of the console, so it also outlives the model if
    // an assertion leaves the test early.
    MemorySecretStore keys;
    MemorySecretStore secrets;
    ManualClock clock;
    SystemClock realClock;
    CurlHttpClient http{realClock};
    QThreadPool keychain;
    const ReruvuKlucz::Environment keyEnvironment{keys, prompt, std::nullopt};
    // views comes after model, so it is destroyed first and its tasks end while the model still
    // exists.
    struct Console {
        explicit Console(Reruvu::Environment environment) : model(std::move(environment)) {}
        Reruvu model;
        Scope views; // the views' tasks go with the model they drive
    };
    auto console = std::make_unique<Console>(Reruvu::Environment{
        .clock = clock,
        .http = http,
        .secrets = secrets,
        .keychain = keychain,
        .klucz = Reruvu::Environment::Keys::of(keyEnvironment),
    });
    test::run(console->model.start());
    ASSERT_EQ(console->model.stan().kind, ReruvuStan::Kind::bezKlucza);

    console->views.spawn(console->model.makeKey());
    // Making a key does not reach the prompt within the spawn, so the dialog is waited for.
    ASSERT_TRUE(test::waitFor([&] { return prompt.shown(); }));
    EXPECT_EQ(prompt.rodzaj(), "newPassphrase") << "no chip here: a key in software";
    cleared.clear();

    console.reset();
    EXPECT_FALSE(prompt.shown());
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_FALSE(keys.load(ReruvuKlucz::item.toString())) << "no key was made";
    // Lets work still on the pool finish before the stores above go out of scope.
    keychain.waitForDone();

    // The prompt belongs to the fixture, not to the console, and must serve the next ask after the
    // model is gone.
    Asking later(prompt, Ask::pin, "otworzyć Reruvu");
    EXPECT_TRUE(prompt.answer("9", {}));
    EXPECT_EQ(later.bytes(), "9");
}

} // namespace
} // namespace plivok
