/*
 * Presents the model's state before a session as a face name, texts and flags, and turns button
 * presses into calls on the model. The getters derive their answers from the model at each call;
 * the view itself holds the link field, the error line, the copied flag and the two names for the
 * owner's line. Work on the key or the session is spawned on the model, while the lookup of the
 * names runs in the view's own scope. Any change to the model's state reaches QML through the one
 * changed() signal.
 */
#include "app/console/window/lock/RwZamekStan.h"

#include "app/console/window/lock/RwKomputer.h"
#include "app/console/window/lock/RwPolaczenieStan.h"
#include "base/Await.h"
#include "base/Base64Url.h"
#include "base/Strings.h"
#include "kit/console/OwnerLine.h"
#include "kit/console/Reruvu.h"
#include "kit/console/ReruvuBlad.h"
#include "kit/console/ReruvuSigning.h"
#include "kit/console/ServerLink.h"
#include "kit/console/SixWords.h"

#include <QClipboard>
#include <QGuiApplication>

namespace plivok {

using Kind = ReruvuStan::Kind;

namespace {

void toClipboard(const QString& text)
{
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text, QClipboard::Clipboard); // one plain-text string in place of what was there
}

} // namespace

RwZamekStan::RwZamekStan(QObject* parent) : QObject(parent), schowek_(toClipboard), scope_(std::make_unique<Scope>()) {}

// Defined here because the header only forward-declares Scope, and unique_ptr needs the complete
// type to delete it.
RwZamekStan::~RwZamekStan() = default;

void RwZamekStan::setReruvu(Reruvu* reruvu)
{
    if (reruvu_ == reruvu)
        return;
    if (reruvu_)
        disconnect(reruvu_, nullptr, this, nullptr);
    reruvu_ = reruvu;
    if (reruvu_) {
        for (const auto signal : {&Reruvu::stanChanged, &Reruvu::kluczChanged, &Reruvu::serwerChanged,
                                  &Reruvu::doZastapieniaChanged, &Reruvu::robiKluczChanged})
            connect(reruvu_, signal, this, &RwZamekStan::changed);
        // The model's tasks, a key being made among them, end with it: its prompt goes with it.
        connect(reruvu_, &QObject::destroyed, this, &RwZamekStan::changed);
    }
    // Started early so that the names are likely there by the time the operator copies the line;
    // until then ownerLine() passes empty strings for them.
    lookUpKomputer();
    emit reruvuChanged();
    emit changed();
}

void RwZamekStan::setSchowek(Schowek schowek)
{
    schowek_ = std::move(schowek);
}

void RwZamekStan::setKomputer(QString fullName, QString computerName)
{
    fullName_ = std::move(fullName);
    computerName_ = std::move(computerName);
}

void RwZamekStan::lookUpKomputer()
{
    // An empty string counts as known here; only an unset optional asks for a lookup.
    if (fullName_ && computerName_)
        return;
    // The view goes in as a parameter, not a capture: parameters live in the coroutine's frame,
    // while the lambda object is gone after this statement. The raw pointer relies on scope_
    // belonging to this same view.
    scope_->spawn([](RwZamekStan* self) -> Task<void> {
        // The account lookup can block, for instance on a network directory, so it leaves the main
        // thread.
        auto fullName = co_await offThread([] { return RwKomputer::fullName(); });
        auto computerName = co_await RwKomputer::name();
        // Checked after the awaits, so names given through setKomputer() meanwhile win over the
        // system's. No signal is needed, as ownerLine() reads them at the time of the copy.
        if (!self->fullName_)
            self->fullName_ = std::move(fullName);
        if (!self->computerName_)
            self->computerName_ = std::move(computerName);
    }(this));
}

QString RwZamekStan::twarz() const
{
    // Without a model the view shows the no-key face.
    const auto kind = reruvu_ ? reruvu_->stan().kind : Kind::bezKlucza;
    switch (kind) {
    case Kind::bezKlucza:
        return QStringLiteral("bezKlucza");
    case Kind::bezSerwera:
        return QStringLiteral("bezSerwera");
    case Kind::kluczNieczytelny:
        return QStringLiteral("kluczNieczytelny");
    default:
        return QStringLiteral("zamkniety");
    }
}

bool RwZamekStan::otwiera() const
{
    return reruvu_ && reruvu_->stan().kind == Kind::otwiera;
}

QString RwZamekStan::powod() const
{
    if (!reruvu_ || (reruvu_->stan().kind != Kind::zamkniety && reruvu_->stan().kind != Kind::kluczNieczytelny))
        return {};
    return reruvu_->stan().powod;
}

bool RwZamekStan::kluczNieznany() const
{
    return reruvu_ && reruvu_->stan().kind == Kind::zamkniety && reruvu_->stan().kluczNieznany;
}

QStringList RwZamekStan::slowa() const
{
    if (!reruvu_ || !reruvu_->klucz())
        return {};
    const auto words = sixWords(reruvu_->klucz()->pub());
    return {words.begin(), words.end()};
}

QString RwZamekStan::rodzajKlucza() const
{
    if (!reruvu_ || !reruvu_->klucz())
        return {};
    return reruvu_->klucz()->programowy() ? tx("Klucz programowy, zaszyfrowany hasłem.")
                                          : tx("Klucz w układzie TPM, chroniony PIN-em.");
}

QString RwZamekStan::kluczLinia() const
{
    // A missing key or server leaves its place in the line empty; the line itself is still
    // returned.
    const QString id =
        reruvu_ && reruvu_->klucz() ? reruvuKeyIdDisplay(reruvuKeyId(reruvu_->klucz()->pub())) : QString();
    const QString server = reruvu_ && reruvu_->serwer() ? rwServerName(*reruvu_->serwer()) : QString();
    return tx("klucz tego Maca: %@ · %@", id, server);
}

void RwZamekStan::setLink(const QString& link)
{
    // Stops a field bound both ways from echoing the same text back and forth.
    if (link_ == link)
        return;
    link_ = link;
    emit linkChanged();
}

QString RwZamekStan::kluczTekst() const
{
    if (!reruvu_ || !reruvu_->klucz())
        return {};
    return Base64Url::encode(reruvu_->klucz()->pub());
}

QString RwZamekStan::ownerLine() const
{
    return OwnerLine::line(kluczTekst(), fullName_.value_or(QString()), computerName_.value_or(QString()));
}

void RwZamekStan::setBlad(QString text)
{
    if (blad_ == text)
        return;
    blad_ = std::move(text);
    emit changed();
}

bool RwZamekStan::robi() const
{
    return reruvu_ && reruvu_->robiKlucz();
}

void RwZamekStan::createKey()
{
    // robi() also covers a key being made from another view, so a second prompt is not started
    // over the first.
    if (!reruvu_ || robi())
        return;
    startMaking(reruvu_->makeKey());
}

void RwZamekStan::replaceKey()
{
    // The condition is checked again here rather than left to the button, since replacing gives up
    // the stored key.
    if (!reruvu_ || robi() || !moznaZastapic())
        return;
    startMaking(reruvu_->replaceKey());
}

void RwZamekStan::startMaking(Task<void> making)
{
    // The key belongs to the model: once stored, the model must hold it even if this view is gone by then.
    reruvu_->spawn([](QPointer<RwZamekStan> self, Task<void> making) -> Task<void> {
        // Keeping the exception lets success and failure share the check below and the one call
        // that sets or clears the error line.
        std::exception_ptr error;
        try {
            co_await std::move(making);
        } catch (...) {
            error = std::current_exception();
        }
        // The view may have been destroyed during the await; the QPointer is null then and there
        // is nobody to tell.
        if (!self)
            co_return;
        // A cancelled prompt says nothing, so the line goes as after a success.
        self->setBlad(error ? reruvuErrorText(error, false) : QString());
    }(this, std::move(making)));
}

void RwZamekStan::copyOwnerCommand()
{
    if (!reruvu_ || !reruvu_->klucz())
        return;
    // Calling an empty std::function would throw, so a missing target just skips the copy.
    if (schowek_)
        schowek_(ownerLine());
    // The flag stays set once raised, so later presses copy again without another signal.
    if (!skopiowano_) {
        skopiowano_ = true;
        emit changed();
    }
}

void RwZamekStan::connectWithLink()
{
    if (!reruvu_)
        return;
    // moznaLaczyc() lets a field of blanks through; it arrives here as an empty string.
    const auto text = link_.trimmed();
    if (!ServerLink::parse(QStringView(text))) {
        setBlad(tx("To nie jest link Reruvu."));
        return;
    }
    reruvu_->handleLink(text);
    setBlad({});
}

void RwZamekStan::retryKey()
{
    if (reruvu_)
        reruvu_->spawn(reruvu_->retryKey());
}

bool RwZamekStan::moznaZastapic() const
{
    // Two separate grounds: an unreadable key that the model lets go, or a refused secret,
    // whatever the state's kind is.
    return reruvu_
           && ((reruvu_->stan().kind == Kind::kluczNieczytelny && reruvu_->kluczDoZastapienia())
               || reruvu_->sekretOdrzucony());
}

bool RwZamekStan::moznaPonowic() const
{
    return reruvu_ && reruvu_->stan().kind == Kind::kluczNieczytelny && reruvu_->kluczMozeWrocic();
}

QString RwZamekStan::coDalej() const
{
    // This case must come first: a refused secret also makes moznaZastapic() true, but its advice
    // is about a forgotten PIN or passphrase. After it, an unreadable key that may come back gets
    // the text with the offer of a new key if kluczDoZastapienia() holds, and the plain one if
    // not.
    if (reruvu_ && reruvu_->sekretOdrzucony())
        return tx("Jeśli nie pamiętasz PIN-u ani hasła, możesz zrobić nowy klucz w jego miejsce, ale serwer pozna "
                  "go dopiero wtedy, gdy właściciel doda go na nowo.");
    if (!reruvu_ || reruvu_->stan().kind != Kind::kluczNieczytelny)
        return {};
    if (!reruvu_->kluczMozeWrocic())
        return tx("Ten klucz już nie wróci, więc Reruvu przestał go szukać.");
    if (moznaZastapic())
        return tx("Klucz zostaje, jaki był, i\u00A0Reruvu sięgnie po niego sam, gdy układ znów go wyda. Możesz też "
                  "zrobić nowy klucz w jego miejsce, ale serwer pozna go dopiero wtedy, gdy właściciel doda go na "
                  "nowo.");
    return tx("Klucz zostaje, jaki był. Reruvu sięgnie po niego sam, gdy tylko się da.");
}

void RwZamekStan::openConsole()
{
    // A session already being opened is left alone, so a double press does not spawn a second
    // open().
    if (!reruvu_ || otwiera())
        return;
    reruvu_->spawn(reruvu_->open());
}

} // namespace plivok
