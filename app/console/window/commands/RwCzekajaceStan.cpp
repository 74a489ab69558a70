/*
 * Builds the rows of waiting commands from the model and passes the operator's choice back to it.
 * No row is stored: wiersze reads the model afresh at each call, and changed, raised by the
 * model's list and key signals, tells the view to read again. The two operations get only an id,
 * look it up once more through waiting, and spawn their work on the model.
 */
#include "app/console/window/commands/RwCzekajaceStan.h"

#include "app/console/RwFollow.h"
#include "app/console/look/RwFormat.h"
#include "base/Strings.h"
#include "base/Task.h"
#include "kit/console/Reruvu.h"
#include "kit/console/ReruvuSigning.h"

namespace plivok {

RwCzekajaceStan::RwCzekajaceStan(QObject* parent) : QObject(parent) {}

RwCzekajaceStan::~RwCzekajaceStan() = default;

void RwCzekajaceStan::setReruvu(Reruvu* reruvu)
{
    // The key signal counts as well as the list's: another key changes podpisane and mozna in rows
    // whose commands are the same.
    if (!rwFollow(this, reruvu_, reruvu, {&Reruvu::poleceniaChanged, &Reruvu::kluczChanged}, &RwCzekajaceStan::changed))
        return;
    emit reruvuChanged();
    emit changed();
}

bool RwCzekajaceStan::signedHere(const RwPolecenie& polecenie) const
{
    if (!reruvu_ || !reruvu_->klucz())
        return false;
    // Signatures carry a key id and not the key, so the comparison is between ids.
    const auto id = reruvuKeyId(reruvu_->klucz()->pub());
    return std::ranges::any_of(polecenie.podpisy,
                               [&](const RwPolecenie::Podpis& podpis) { return podpis.kluczId == id; });
}

QVariantList RwCzekajaceStan::wiersze() const
{
    QVariantList rows;
    if (!reruvu_)
        return rows;
    for (const auto& polecenie : reruvu_->polecenia()) {
        if (polecenie.stan != u"czeka")
            continue;
        // What the second key signs is the content itself, so that is what the operator reads; the
        // server's sentence above it is only its description.
        const auto tresc = Reruvu::signedContent(polecenie);
        // Content that reads and is not yet signed here gives an empty uwaga and mozna true. Once
        // this key has signed, mozna turns false while tresc stays. Content that does not read
        // gives an empty tresc, a filled uwaga and mozna false.
        const bool podpisane = signedHere(polecenie);
        rows.push_back(QVariantMap{
            {QStringLiteral("id"), polecenie.id},
            {QStringLiteral("opis"), polecenie.opis},
            {QStringLiteral("kto"),
             tx("%@, %@, powód: %@", polecenie.autor, rwTime(polecenie.utworzone.seconds), polecenie.powod)},
            {QStringLiteral("podpisy"), tx("Podpisy %lld z %lld, wygasa o %@", qint64(polecenie.podpisy.size()),
                                           polecenie.wymaga, rwTime(polecenie.wygasa.seconds))},
            {QStringLiteral("tresc"), tresc.value_or(QString())},
            {QStringLiteral("uwaga"),
             tresc ? QString() : tx("Treść tego polecenia nie zgadza się z jego opisem, więc nie można go podpisać.")},
            {QStringLiteral("podpisane"), podpisane},
            {QStringLiteral("mozna"), tresc.has_value() && !podpisane},
        });
    }
    return rows;
}

// Checks the state along with the id, since the row pressed may be older than the model's list: a
// command that has left "czeka" gives null, and the callers then do nothing.
const RwPolecenie* RwCzekajaceStan::waiting(const QString& id) const
{
    if (!reruvu_)
        return nullptr;
    for (const auto& polecenie : reruvu_->polecenia())
        if (polecenie.id == id && polecenie.stan == u"czeka")
            return &polecenie;
    return nullptr;
}

void RwCzekajaceStan::podpisz(const QString& id)
{
    // A result other than null also means that reruvu_ is set, which the spawn below relies on.
    const auto* polecenie = waiting(id);
    if (!polecenie || !Reruvu::signedContent(*polecenie))
        return;
    // Both run on the model: closing the sheet must not drop the new list after the server has acted.
    reruvu_->spawn(reruvu_->cosign(*polecenie));
}

void RwCzekajaceStan::odrzuc(const QString& id)
{
    // No check of the content here: a command that cannot be signed because its content does not
    // read can still be rejected.
    if (const auto* polecenie = waiting(id))
        reruvu_->spawn(reruvu_->reject(*polecenie));
}

} // namespace plivok
