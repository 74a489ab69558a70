/*
 * Puts a console prompt into the state a scene asks for, by starting a real ask on prompt_ and, if
 * told to, answering it with two values that differ. Each new state cancels the ask before it.
 */
#include "tools/screens/PromptSample.h"

#include "base/Strings.h"

#include <QtQml/qqml.h>

namespace plivok::screens {

using Ask = OperatorPrompt::Ask;

PromptSample::PromptSample(QObject* parent) : QObject(parent) {}

PromptSample::~PromptSample()
{
    // The running ask holds a reference to prompt_, so it is cancelled before the members go.
    asks_.cancel();
}

void PromptSample::setState(const QVariantMap& state)
{
    state_ = state;
    asks_.cancel();
    const auto kind = state.value(QStringLiteral("rodzaj"), QStringLiteral("pin")).toString();
    // A kind not listed here falls through to Ask::pin.
    const Ask what = kind == u"newPin"                     ? Ask::newPin
                     : kind == u"passphrase"               ? Ask::passphrase
                     : kind == u"newPassphrase"            ? Ask::newPassphrase
                     : kind == u"newPassphraseChipRefused" ? Ask::newPassphraseChipRefused
                     : kind == u"newPassphraseChipSilent"  ? Ask::newPassphraseChipSilent
                                                           : Ask::pin;
    const bool making = what != Ask::pin && what != Ask::passphrase;
    const auto reason = making ? tx("utworzyć klucz Reruvu") : tx("otworzyć Reruvu");
    // The values go in as parameters, which the coroutine keeps in its own frame; captures would
    // die with this temporary lambda while the ask is still suspended.
    asks_.spawn([](ConsolePrompt& prompt, Ask what, QString reason) -> Task<void> {
        (void)co_await prompt.ask(what, std::move(reason));
    }(prompt_, what, reason));
    // Comes after the spawn, so that there is an ask to answer.
    if (state.value(QStringLiteral("rozne")).toBool())
        prompt_.answer(QStringLiteral("2468"), QStringLiteral("2469"));
}

void PromptSample::registerType()
{
    qmlRegisterType<PromptSample>("Plivok.Screens", 1, 0, "PromptSample");
}

} // namespace plivok::screens
