/*
 * Works out what the reports screen shows from the list held by the model and the id chosen last.
 * No group is kept here: the getters look the list up again, and selected() turns the id into a
 * group. pokaz and wybierz change the choice and emit changed, which also refills the keyed rows,
 * while a newly loaded list arrives later through zgloszeniaChanged. The free functions word a
 * group or find one without any state of their own, and the card of a code report uses rwGroupById
 * too.
 */
#include "app/console/moderation/reports/RwZgloszeniaEkranStan.h"

#include "app/console/RwFollow.h"
#include "app/console/look/RwFormat.h"
#include "app/console/moderation/RwReportKinds.h"
#include "base/Strings.h"
#include "base/Text.h"

namespace plivok {

namespace {

// These keys are the ids of the switch's entries and are compared with the stan of the loaded
// list, so they must stay spelled as the model spells them.
const QString open = QStringLiteral("otwarte");
const QString closed = QStringLiteral("zamkniete");

bool isCodeParcel(const RwZgloszenia::Grupa& g)
{
    return g.cel == u"kod";
}

} // namespace

QString rwCountedReports(std::int64_t count)
{
    return rwCounted(count, tx("%lld zgłoszeń", count));
}

QString rwSenderShort(const QString& nadawca)
{
    return Text::cutToGraphemes(nadawca, 8);
}

QString rwReportTitle(const RwZgloszenia::Grupa& g)
{
    const auto label = rwReportKindLabel(g.rodzaj);
    // The name wins over the sender when a group has both; a group with neither shows its kind
    // alone.
    if (g.nazwa)
        return label + QStringLiteral(": @") + *g.nazwa;
    if (g.nadawca)
        return tx("%@ od %@", label, rwSenderShort(*g.nadawca));
    return label;
}

QString rwReportSubtitle(const RwZgloszenia::Grupa& g)
{
    // Outside code parcels a single report needs no second line; the count appears from two on.
    if (!isCodeParcel(g))
        return g.ile < 2 ? QString() : rwCountedReports(g.ile);
    QStringList parts;
    if (g.numery && !g.numery->empty())
        parts.append(QStringLiteral("Z-") + g.numery->front());
    parts.append(tx("paczka z kodu"));
    // At most one of these facts ends the line, by precedence: an open appeal hides the count, and
    // the count hides the evidence date. A group of three with evidence shows the number of
    // people, not the date.
    if (g.openAppeal())
        parts.append(tx("odwołanie"));
    else if (g.ile >= 2)
        parts.append(rwCounted(g.ile, tx("%lld osób", g.ile)));
    else if (g.dowod)
        parts.append(tx("dowód do %@", rwDate(g.dowod->do_.seconds, false, rwNow())));
    return parts.join(QStringLiteral(", "));
}

QVariant rwEvidenceStore(const std::optional<RwZgloszenia::MiejsceDowodow>& miejsce)
{
    if (!miejsce)
        return {};
    const auto& m = *miejsce;
    // Only an explicit false raises the alarm. It also brings the entry out when no bytes are
    // held, which the next check would otherwise drop.
    const bool reserve = m.rezerwaOk == false;
    if (!(m.zajete > 0) && !reserve)
        return {};
    // prog marks four fifths of the ceiling: a sufit of 1000 puts it at 800. The alarm does not
    // depend on it.
    return QVariantMap{{QStringLiteral("tekst"), tx("%@ z %@", rwBytes(m.zajete), rwBytes(m.sufit))},
                       {QStringLiteral("ile"), m.zajete},
                       {QStringLiteral("zIle"), m.sufit},
                       {QStringLiteral("prog"), 0.8 * m.sufit},
                       {QStringLiteral("alarm"), reserve}};
}

// The pointer leads into the model's own list and is good only until that list is replaced, so
// look the group up again instead of keeping it.
const RwZgloszenia::Grupa* rwGroupById(const Reruvu* reruvu, const QString& id)
{
    if (!reruvu || !reruvu->zgloszenia())
        return nullptr;
    for (const auto& g : reruvu->zgloszenia()->zgloszenia)
        if (g.id == id)
            return &g;
    return nullptr;
}

const RwZgloszenia::Grupa* rwSelectedGroup(const RwZgloszenia& lista, const std::optional<QString>& wybrane)
{
    if (lista.zgloszenia.empty())
        return nullptr;
    // A chosen id that has left the list is passed over, not cleared, so the group is selected
    // again if a refresh brings it back.
    if (wybrane)
        for (const auto& g : lista.zgloszenia)
            if (g.id == *wybrane)
                return &g;
    return &lista.zgloszenia.front();
}

void RwZgloszeniaEkranStan::setReruvu(Reruvu* reruvu)
{
    if (reruvu_ == reruvu)
        return;
    tasks_.cancel();
    if (!rwFollow(this, reruvu_, reruvu, {&Reruvu::zgloszeniaChanged}, &RwZgloszeniaEkranStan::changed))
        return;
    // The model's own operations must not resume into a model that has gone.
    if (reruvu_)
        connect(reruvu_, &QObject::destroyed, this, [this] { tasks_.cancel(); });
    emit reruvuChanged();
    emit changed();
}

const RwZgloszenia* RwZgloszeniaEkranStan::lista() const
{
    // Null without a model, after the model is destroyed (the QPointer clears itself) and before
    // the first list has come.
    return reruvu_ && reruvu_->zgloszenia() ? &*reruvu_->zgloszenia() : nullptr;
}

const RwZgloszenia::Grupa* RwZgloszeniaEkranStan::selected() const
{
    const auto* l = lista();
    return l ? rwSelectedGroup(*l, wybrane_) : nullptr;
}

QVariantList RwZgloszeniaEkranStan::listy() const
{
    const auto* l = lista();
    return {QVariantMap{{QStringLiteral("id"), open},
                        {QStringLiteral("tytul"), tx("Otwarte")},
                        {QStringLiteral("ile"), l ? qlonglong(l->ileOtwartych) : 0}},
            QVariantMap{{QStringLiteral("id"), closed}, {QStringLiteral("tytul"), tx("Zamknięte")}}};
}

QString RwZgloszeniaEkranStan::stan() const
{
    const auto* l = lista();
    // The key of the list that is loaded, not of the one last asked for, so it changes only when
    // the answer has come.
    return l ? l->stan : QString();
}

QVariantList RwZgloszeniaEkranStan::pozycje() const
{
    QVariantList list;
    const auto* l = lista();
    if (!l)
        return list;
    // Taken from selected() and not from wybrane_, so the first row is marked while nothing is
    // chosen and the mark agrees with the card beside it.
    const auto* chosen = selected();
    for (const auto& g : l->zgloszenia)
        list.append(QVariantMap{{QStringLiteral("id"), g.id},
                                {QStringLiteral("tytul"), rwReportTitle(g)},
                                {QStringLiteral("pod"), rwReportSubtitle(g)},
                                {QStringLiteral("prawo"), rwDate(g.ostatnie.seconds, false, rwNow())},
                                {QStringLiteral("wybrana"), chosen && chosen->id == g.id}});
    return list;
}

QString RwZgloszeniaEkranStan::pusto() const
{
    return stan() == open ? tx("Nic nie czeka.") : tx("Pusto.");
}

QVariant RwZgloszeniaEkranStan::dowody() const
{
    const auto* l = lista();
    return l ? rwEvidenceStore(l->miejsceDowodow) : QVariant();
}

QString RwZgloszeniaEkranStan::grupa() const
{
    const auto* g = selected();
    return g ? g->id : QString();
}

bool RwZgloszeniaEkranStan::kodu() const
{
    const auto* g = selected();
    return g && isCodeParcel(*g);
}

QString RwZgloszeniaEkranStan::naglowek() const
{
    const auto* l = lista();
    // The count is read from whichever list is loaded, so the headline speaks of open reports even
    // while the closed ones are shown.
    if (!l || l->ileOtwartych == 0)
        return tx("Żadne zgłoszenie nie czeka.");
    return tx("%@ na decyzję.", rwCounted(l->ileOtwartych, tx("%lld zgłoszeń czeka", l->ileOtwartych)));
}

void RwZgloszeniaEkranStan::pokaz(const QString& stan)
{
    // The choice is dropped before the signal because listeners read selected() at once. Until the
    // answer comes, the old list stands at its first group.
    wybrane_.reset();
    emit changed();
    // A look-up the server logs: its answer lands in the model, whether or not this screen is still shown.
    if (reruvu_)
        reruvu_->spawn(reruvu_->loadReports(stan));
}

void RwZgloszeniaEkranStan::wybierz(const QString& id)
{
    // The id is not checked: one that the list does not hold shows the first group.
    wybrane_ = id;
    emit changed();
}

} // namespace plivok
