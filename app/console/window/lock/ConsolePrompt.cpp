/*
 * Holds the asks for the key's secret in a queue and lets each asking task sleep until its own ask
 * ends. The front of queue_ is the dialog on show, and the getters compute their texts from it. An
 * ask ends through answer, cancel, withdraw or the destructor; the first three go on to the next
 * through moveOn. In each case the entry leaves the queue before its task is resumed, because that
 * task may call back in at once.
 */
#include "app/console/window/lock/ConsolePrompt.h"

#include "base/SecretWipe.h"
#include "base/Strings.h"

#include <QPointer>
#include <QScopeGuard>

#include <utility>

namespace plivok {

using Ask = OperatorPrompt::Ask;

namespace {

// Decides whether there is a second field and whether answer compares the two. The three
// passphrase kinds differ only in the explanation that tresc gives.
bool isNew(Ask what)
{
    return what == Ask::newPin || what == Ask::newPassphrase || what == Ask::newPassphraseChipRefused
           || what == Ask::newPassphraseChipSilent;
}

bool isPin(Ask what)
{
    return what == Ask::pin || what == Ask::newPin;
}

// The typed text as bytes that are wiped when they go; the one plain copy made on the way is wiped here.
SecretBytes secretOf(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    SecretBytes secret(utf8);
    wipeSecret(utf8.data(), std::size_t(utf8.size()));
    return secret;
}

} // namespace

// Kept by the waiting task for as long as it waits: when the task stops waiting without an answer, its
// ask goes with it.
class ConsolePrompt::Withdrawal {
public:
    Withdrawal(ConsolePrompt* prompt, std::uint64_t id) : prompt_(prompt), id_(id) {}
    // The moved-from object gives up its prompt, so only the last holder withdraws. Otherwise the
    // end of a temporary would take the ask away while its task still waits.
    Withdrawal(Withdrawal&& other) noexcept : prompt_(std::exchange(other.prompt_, nullptr)), id_(other.id_) {}
    Withdrawal(const Withdrawal&) = delete;
    Withdrawal& operator=(const Withdrawal&) = delete;
    Withdrawal& operator=(Withdrawal&&) = delete;
    ~Withdrawal()
    {
        // This runs after an answered ask too; its id has left the queue by then, and withdraw
        // does nothing.
        if (prompt_)
            prompt_->withdraw(id_);
    }

private:
    // Becomes null if the prompt goes first.
    QPointer<ConsolePrompt> prompt_;
    std::uint64_t id_;
};

ConsolePrompt::ConsolePrompt(std::function<void()> showWindow, QObject* parent)
    : QObject(parent), showWindow_(std::move(showWindow))
{
}

ConsolePrompt::~ConsolePrompt()
{
    // Set before the tasks are resumed: one that asks again straight away gets nothing, and does
    // not join a queue that nobody will answer.
    closing_ = true;
    // Emptied before the loop, so that a resumed task that drops its Withdrawal finds no entry and
    // cannot alter the list being walked.
    auto waiting = std::exchange(queue_, {});
    for (auto& pending : waiting)
        pending.done.succeed(std::nullopt);
}

Task<std::optional<SecretBytes>> ConsolePrompt::ask(Ask what, QString reason)
{
    if (closing_)
        co_return std::nullopt;
    // Ids count up from 1 and are not reused, so a late withdrawal cannot hit another task's ask.
    const auto id = ++next_;
    co_return co_await suspend<std::optional<SecretBytes>>(
        [this, id, what, reason = std::move(reason)](Completion<std::optional<SecretBytes>> done) {
            // Queued before the signal, since the getters that the view then calls read the front
            // of the queue.
            queue_.push_back({id, what, reason, std::move(done)});
            // Only an ask that finds the queue empty opens the dialog. If A is on show when B
            // comes, the size is 2 and nothing is signalled; B appears when A ends and moveOn
            // runs.
            if (queue_.size() == 1) {
                emit changed();
                if (showWindow_)
                    showWindow_();
            }
            return Withdrawal(this, id);
        });
}

const ConsolePrompt::Pending* ConsolePrompt::current() const
{
    // Points into the queue, so it must not be kept once the front entry has been removed.
    return queue_.empty() ? nullptr : &queue_.front();
}

QString ConsolePrompt::rodzaj() const
{
    const auto* shown = current();
    if (!shown)
        return {};
    switch (shown->what) {
    case Ask::pin:
        return QStringLiteral("pin");
    case Ask::newPin:
        return QStringLiteral("newPin");
    case Ask::passphrase:
        return QStringLiteral("passphrase");
    case Ask::newPassphrase:
    case Ask::newPassphraseChipRefused:
    case Ask::newPassphraseChipSilent:
        return QStringLiteral("newPassphrase");
    }
    return {};
}

QString ConsolePrompt::tytul() const
{
    const auto* shown = current();
    if (!shown)
        return {};
    switch (shown->what) {
    case Ask::pin:
        return tx("PIN klucza Reruvu");
    case Ask::newPin:
        return tx("Nowy PIN klucza Reruvu");
    case Ask::passphrase:
        return tx("Hasło klucza Reruvu");
    case Ask::newPassphrase:
    case Ask::newPassphraseChipRefused:
    case Ask::newPassphraseChipSilent:
        return tx("Nowe hasło klucza Reruvu");
    }
    return {};
}

QString ConsolePrompt::tresc() const
{
    const auto* shown = current();
    if (!shown)
        return {};
    // The reason stands inside a sentence of its own: a command's description that ends with a full stop
    // would otherwise end it twice.
    QString reason = shown->reason.trimmed();
    // A loop, so that an ellipsis typed as three dots goes whole and the sentence's own
    // punctuation follows.
    while (reason.endsWith(u'.'))
        reason.chop(1);
    switch (shown->what) {
    case Ask::pin:
        return tx("Wpisz PIN klucza, aby %@.", reason);
    case Ask::newPin:
        return tx("Klucz powstanie w układzie TPM tego komputera i nigdy go nie opuści. Wybierz PIN, aby %@: "
                  "podasz go przy każdym wejściu i każdym poleceniu.",
                  reason);
    case Ask::passphrase:
        return tx("Wpisz hasło klucza, aby %@.", reason);
    case Ask::newPassphrase:
        return tx("Ten komputer nie ma układu TPM, więc klucz zostanie zaszyfrowany hasłem. Wybierz hasło, aby %@: "
                  "podasz je przy każdym wejściu i każdym poleceniu.",
                  reason);
    case Ask::newPassphraseChipRefused:
        return tx("Układ TPM tego komputera odmówił zrobienia klucza, więc klucz zostanie zaszyfrowany hasłem. "
                  "Wybierz hasło, aby %@: podasz je przy każdym wejściu i każdym poleceniu.",
                  reason);
    case Ask::newPassphraseChipSilent:
        return tx("Układ TPM tego komputera nie odpowiada, więc klucz zostanie zaszyfrowany hasłem. Wybierz hasło, "
                  "aby %@: podasz je przy każdym wejściu i każdym poleceniu.",
                  reason);
    }
    return {};
}

QString ConsolePrompt::pole() const
{
    const auto* shown = current();
    if (!shown)
        return {};
    return isPin(shown->what) ? tx("PIN") : tx("Hasło");
}

bool ConsolePrompt::nowy() const
{
    const auto* shown = current();
    return shown && isNew(shown->what);
}

QString ConsolePrompt::powtorzenie() const
{
    const auto* shown = current();
    if (!shown || !isNew(shown->what))
        return {};
    return isPin(shown->what) ? tx("Powtórz PIN") : tx("Powtórz hasło");
}

bool ConsolePrompt::ready(const QString& secret, const QString& repeat) const
{
    const auto* shown = current();
    // For a known PIN "1234" with an empty repeat is enough; for a new one the repeat must hold
    // something as well. Whether the two match is not told here but in answer.
    return shown && !secret.isEmpty() && (!isNew(shown->what) || !repeat.isEmpty());
}

bool ConsolePrompt::answer(QString secret, QString repeat)
{
    // The copies handed in go once read, whatever the answer; the fields' own go with wyczysc.
    const auto wiped = qScopeGuard([&] {
        wipeSecret(secret);
        wipeSecret(repeat);
    });
    if (!ready(secret, repeat))
        return false;
    const auto what = queue_.front().what;
    if (isNew(what) && secret != repeat) {
        // The ask stays at the front, so the same dialog goes on with the error shown and both
        // fields emptied for another try.
        setBlad(isPin(what) ? tx("Wpisane PIN-y się różnią.") : tx("Wpisane hasła się różnią."));
        emit wyczysc();
        return false;
    }
    auto given = secretOf(secret);
    // Moved out first, because pop_front destroys the entry and the completion in it.
    const auto done = std::move(queue_.front().done);
    queue_.pop_front();
    moveOn();
    // Last: the answered task may run on at once, and ask again.
    done.succeed(std::optional(std::move(given)));
    return true;
}

void ConsolePrompt::cancel()
{
    if (queue_.empty())
        return;
    // Only the shown ask ends with nothing; those behind it stay queued, and the next comes up.
    const auto done = std::move(queue_.front().done);
    queue_.pop_front();
    moveOn();
    done.succeed(std::nullopt);
}

void ConsolePrompt::withdraw(std::uint64_t id)
{
    const auto at = std::ranges::find(queue_, id, &Pending::id);
    if (at == queue_.end())
        return;
    // Noted before erase, which invalidates the iterator. An ask that was still waiting its turn
    // goes without a signal, as the dialog on show is not its own.
    const bool wasShown = at == queue_.begin();
    queue_.erase(at);
    if (wasShown)
        moveOn();
}

void ConsolePrompt::moveOn()
{
    // The error and the typed text belong to the ask that has ended, so both are cleared before
    // changed brings up the next one's texts. With the queue empty, shown is now false and the
    // window is not called up.
    setBlad({});
    emit wyczysc();
    emit changed();
    if (!queue_.empty() && showWindow_)
        showWindow_();
}

void ConsolePrompt::setBlad(QString text)
{
    if (blad_ == text)
        return;
    blad_ = std::move(text);
    emit bladChanged();
}

} // namespace plivok
