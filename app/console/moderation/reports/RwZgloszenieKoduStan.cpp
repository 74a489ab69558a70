/*
 * Supplies the card of one report group about a parcel sent by code: its texts, which actions are
 * offered, and the command cards those actions prepare. The class keeps only the group's id and
 * the reason chosen for the sender, and finds the group in the model's list again on each read, so
 * a refresh shows without copying anything. An action tests its condition, has a builder fill a
 * card and hands it to the model through prepare; no command is sent from here. Replies to
 * reporters are the exception, opening as mails on the desktop.
 */
#include "app/console/moderation/reports/RwZgloszenieKoduStan.h"

#include "app/console/RwFollow.h"
#include "app/console/look/RwFormat.h"
#include "app/console/look/RwRules.h"
#include "app/console/moderation/RwKarty.h"
#include "app/console/moderation/RwReportKinds.h"
#include "app/console/moderation/reports/RwKodDecyzje.h"
#include "app/console/moderation/reports/RwReplies.h"
#include "app/console/moderation/reports/RwZgloszeniaEkranStan.h"
#include "base/Strings.h"

#include <QDesktopServices>

#include <algorithm>

namespace plivok {

namespace {

using Grupa = RwZgloszenia::Grupa;

/// The reasons a blocked sender may be shown, in the menu's order.
const QString senderReasons[] = {QStringLiteral("grozby"), QStringLiteral("nagie"), QStringLiteral("oszustwo"),
                                 QStringLiteral("regulamin")};

QString receiptNumbers(const std::vector<QString>& numery)
{
    QStringList written;
    for (const auto& numer : numery)
        written.append(QStringLiteral("Z-") + numer);
    return written.join(QStringLiteral(", "));
}

QString reporterLabel(std::size_t index)
{
    switch (std::min<std::size_t>(index, 4)) {
    case 0:
        return tx("Pierwsza osoba");
    case 1:
        return tx("Druga osoba");
    case 2:
        return tx("Trzecia osoba");
    case 3:
        return tx("Czwarta osoba");
    default:
        return tx("Piąta osoba");
    }
}

// An empty list of signatures means the same as a missing one; reszta and bezOpisu both rely on
// that.
bool hasSignatures(const Grupa& g)
{
    return g.podpisy && !g.podpisy->empty();
}

QVariantMap row(const QString& etyk, const QString& tekst, bool zaznacz)
{
    return {{QStringLiteral("etyk"), etyk}, {QStringLiteral("tekst"), tekst}, {QStringLiteral("zaznacz"), zaznacz}};
}

} // namespace

QString rwCodeReportSubtitle(const Grupa& g, double now)
{
    QStringList parts;
    if (g.numery && !g.numery->empty())
        parts.append(QStringLiteral("Z-") + g.numery->front());
    parts.append(tx("paczka z kodu"));
    const auto ago = rwAgo(g.pierwsze.seconds, now);
    // A lone report gives only its age. From two on the people are counted, and the age is that of
    // the earliest report.
    if (g.ile < 2)
        parts.append(tx("zgłoszona %@", ago));
    else
        parts.append(
            tx("%@ niezależnie od siebie, pierwsze zgłoszenie %@", rwCounted(g.ile, tx("%lld osób", g.ile)), ago));
    // The other kinds follow with their counts, so a second kind reported twice ends in "(2)". The
    // main kind is skipped, and if it is the only one the part is left out.
    if (g.rodzaje) {
        QStringList others;
        for (const auto& [kind, count] : *g.rodzaje)
            if (kind != g.rodzaj)
                others.append(rwReportKindLabel(kind).toLower() + QStringLiteral(" (") + QString::number(count) + u')');
        if (!others.isEmpty())
            parts.append(tx("też: %@", others.join(QStringLiteral(", "))));
    }
    return parts.join(QStringLiteral(", "));
}

QString rwCodeParcelSummary(const Grupa& g, double now)
{
    // Details that are missing are passed over, except the last: without oryginalDo the line says
    // outright that the original no longer works.
    QStringList parts;
    if (g.rzeczy)
        parts.append(rwItemCount(*g.rzeczy));
    if (g.waga)
        parts.append(rwBytes(*g.waga));
    if (g.wyslano)
        parts.append(tx("wysłana %@", rwDateTime(g.wyslano->seconds, now)));
    parts.append(g.oryginalDo ? tx("wygasa %@", rwDateTime(g.oryginalDo->seconds, now))
                              : tx("oryginał już nie działa"));
    return parts.join(QStringLiteral(", "));
}

QString rwCodeSenderLine(const Grupa& g, double now)
{
    if (!g.nadawcaKonto)
        return {};
    const auto& konto = *g.nadawcaKonto;
    auto line = tx("konto %@, %@", konto.skrot, rwDeviceCount(konto.urzadzenia));
    if (konto.od)
        line += tx(", od %@", rwDate(konto.od->seconds, true, now));
    // Only an explicit true reads as confirmed; an unknown state is worded as not confirmed.
    line += g.potwierdzony == true ? tx(", potwierdzony (kod z tokenem)") : tx(", niepotwierdzony");
    return line;
}

QString rwEvidenceSentence(const Grupa& g)
{
    // Without evidence the count would read 0, but dowod() asks for this sentence only when there
    // is some.
    const auto copy = tx("Kopia zaszyfrowanej paczki, otwarcia: %lld z 10. Reruvu nie ma klucza, więc jej nie "
                         "otworzy; link z kluczem mają tylko osoby, które zgłosiły.",
                         g.dowod ? g.dowod->otwarcia : 0);
    const auto original = g.oryginalDo
                              ? tx("Oryginał działa do %@, chyba że go wstrzymasz.", rwTime(g.oryginalDo->seconds))
                              : tx("Oryginał już nie działa.");
    return copy + u' ' + original;
}

QStringList rwAnsweredAppeals(const Grupa& g)
{
    // An appeal without a decision has nothing to quote and is left out; the others keep the order
    // of the list.
    QStringList answered;
    if (g.odwolania)
        for (const auto& appeal : *g.odwolania)
            if (appeal.decyzja)
                answered.append(tx("Po odwołaniu: „%@”", *appeal.decyzja));
    return answered;
}

// A mail needs an address to go to and a decision for its body, so either missing gives no mails
// at all. maile() and odpisz() both read this list, and its order is what ties a title to its
// mail.
std::vector<RwReplyMail> rwReplyMails(const Grupa& g)
{
    std::vector<const Grupa::Podpis*> signed_;
    if (g.podpisy)
        for (const auto& podpis : *g.podpisy)
            if (podpis.email)
                signed_.push_back(&podpis);
    if (!g.decyzja || signed_.empty())
        return {};
    // A number names the receipt only when the group has just one; with several it would name the wrong one
    // to all but one reporter.
    const auto number = g.numery && g.numery->size() == 1 ? std::optional(g.numery->front()) : std::nullopt;
    std::vector<RwReplyMail> mails;
    for (const auto* podpis : signed_) {
        // An address that rwReplyMailURL refuses drops only that reporter's mail.
        const auto url = rwReplyMailURL(*podpis->email, podpis->imie, number, *g.decyzja);
        if (!url)
            continue;
        // A name made of blanks counts as none, and the title then falls back to the address.
        const auto name = podpis->imie ? podpis->imie->trimmed() : QString();
        // signed_ was counted before refused addresses dropped out: of two signatures with one
        // refused, the mail that is left still names its reporter.
        mails.push_back(
            {signed_.size() == 1 ? tx("Odpisz mailem") : tx("Odpisz: %@", name.isEmpty() ? *podpis->email : name),
             *url});
    }
    return mails;
}

// Wordings relative to today take the time from now(), so replacing this clock shifts them
// together.
RwZgloszenieKoduStan::RwZgloszenieKoduStan(QObject* parent) : QObject(parent), now(rwNow) {}

void RwZgloszenieKoduStan::setReruvu(Reruvu* reruvu)
{
    // jaChanged is followed as well because admin() reads the user's role from ja(): a changed
    // role must update the offered actions without a new list.
    if (!rwFollow(this, reruvu_, reruvu, {&Reruvu::zgloszeniaChanged, &Reruvu::jaChanged},
                  &RwZgloszenieKoduStan::changed))
        return;
    emit reruvuChanged();
    emit changed();
}

void RwZgloszenieKoduStan::setGrupa(const QString& grupa)
{
    if (grupa_ == grupa)
        return;
    // Another group is another card: the reason chosen for the last one goes with it.
    grupa_ = grupa;
    dla_.reset();
    emit reruvuChanged();
    emit changed();
}

void RwZgloszenieKoduStan::setDla(const QString& dla)
{
    // While nothing is chosen dla_ equals no string, so picking the reason already shown by
    // default still stores it and emits.
    if (dla_ == dla)
        return;
    dla_ = dla;
    emit changed();
}

QString RwZgloszenieKoduStan::dla() const
{
    // A choice wins. Until there is one, the reason follows the group's kind, even if a refresh
    // changes that kind.
    if (dla_)
        return *dla_;
    const auto* g = group();
    return g ? rwSenderReasonKey(g->rodzaj) : QString();
}

const Grupa* RwZgloszenieKoduStan::group() const
{
    // Null without a model, without a list, or when the list no longer holds the id, so callers
    // must check. The pointer must not be kept past a change of the list.
    return rwGroupById(reruvu_, grupa_);
}

const Grupa* RwZgloszenieKoduStan::openGroup() const
{
    const auto* g = group();
    // A closed group gives null here, which is what keeps blocking, withholding and closing from
    // being offered for it.
    return g && !g->zamkniete ? g : nullptr;
}

QString RwZgloszenieKoduStan::currentReason() const
{
    const auto* g = group();
    // rwBlockSenderCard forces the same key by itself, so the reason on screen and the one in the
    // card agree; change both or neither.
    return g && rwIsChildReport(*g) ? QStringLiteral("regulamin") : dla();
}

QString RwZgloszenieKoduStan::zdanie() const
{
    const auto* g = group();
    return g ? rwReportKindLabel(g->rodzaj) : QString();
}

QString RwZgloszenieKoduStan::pod() const
{
    const auto* g = group();
    return g ? rwCodeReportSubtitle(*g, now()) : QString();
}

QVariantList RwZgloszenieKoduStan::serwer() const
{
    const auto* g = group();
    if (!g)
        return {};
    QVariantList rows;
    if (g->nadawcaKonto)
        rows.append(row(tx("Nadawca"), rwCodeSenderLine(*g, now()), false));
    // The parcel row is there for any group, since its summary has words even when no detail is
    // known. The rows around it need their data.
    rows.append(row(tx("Paczka"), rwCodeParcelSummary(*g, now()), false));
    if (g->numery && !g->numery->empty())
        rows.append(row(tx("Kwity"), receiptNumbers(*g->numery), true));
    return rows;
}

QString RwZgloszenieKoduStan::blokada() const
{
    const auto* g = group();
    if (!g || !g->zablokowany)
        return {};
    const auto& block = *g->zablokowany;
    // A block that carries no reason of its own is shown with the breach of the terms.
    return tx("konto zablokowane do %@, nadawca widzi „%@”", rwDate(block.koniec.seconds, true, now()),
              rwReasonText(block.dlaNadawcy.value_or(QStringLiteral("regulamin"))));
}

bool RwZgloszenieKoduStan::zdejmij() const
{
    const auto* g = group();
    // The account is part of the condition because zdejmijBlokade dereferences nadawcaKonto on the
    // strength of this answer.
    return g && g->zablokowany && g->nadawcaKonto && admin();
}

QVariantList RwZgloszenieKoduStan::opisy() const
{
    QVariantList rows;
    if (const auto* g = group())
        for (std::size_t i = 0; i < g->opisy.size(); ++i)
            rows.append(row(reporterLabel(i), tx("„%@”", g->opisy[i]), true));
    return rows;
}

QStringList RwZgloszenieKoduStan::podpisy() const
{
    QStringList lines;
    if (const auto* g = group(); g && g->podpisy)
        for (const auto& podpis : *g->podpisy) {
            // A signature may hold a name, an address or both, and joining only what is present
            // avoids a stray comma. Each signature gives one line.
            QStringList present;
            for (const auto& part : {podpis.imie, podpis.email})
                if (part)
                    present.append(*part);
            lines.append(present.join(QStringLiteral(", ")));
        }
    return lines;
}

bool RwZgloszenieKoduStan::reszta() const
{
    const auto* g = group();
    // True when some reporters signed and others did not: two signatures on five reports. With no
    // signature at all it is false, and bezOpisu may speak instead.
    return g && hasSignatures(*g) && std::int64_t(g->podpisy->size()) < g->ile;
}

QString RwZgloszenieKoduStan::bezOpisu() const
{
    const auto* g = group();
    // One description or one signature is enough to silence this line.
    if (!g || !g->opisy.empty() || hasSignatures(*g))
        return {};
    return rwIsChildReport(*g) ? tx("Przy wykorzystywaniu dziecka zgłaszający niczego nie dopisuje.")
                               : tx("Bez opisu i bez podpisu.");
}

// The parcel card wants a value in each of these fields, so an unknown weight becomes 0, an
// unknown number of items 1 and an unknown route "kod".
QVariant RwZgloszenieKoduStan::dowod() const
{
    const auto* g = group();
    if (!g || !g->dowod)
        return {};
    // Only the back of the parcel: the server cannot open the copy.
    const RwPaczka back{.waga = g->waga.value_or(0),
                        .rzeczy = g->rzeczy.value_or(1),
                        .droga = g->droga.value_or(QStringLiteral("kod"))};
    return QVariantMap{{QStringLiteral("karta"), rwPaczkaMap(back)},
                       {QStringLiteral("stopka"), tx("do %@", rwDate(g->dowod->do_.seconds, false, now()))},
                       {QStringLiteral("zdanie"), rwEvidenceSentence(*g)}};
}

QString RwZgloszenieKoduStan::bezDowodu() const
{
    const auto* g = group();
    if (!g || g->dowod)
        return {};
    // The wording turns on the same field as zachowaj(): while the original works a copy can still
    // be asked for, afterwards it cannot.
    return g->oryginalDo ? tx("Dowodu nie ma. Przy tym rodzaju serwer nie robi go sam.")
                         : tx("Dowodu nie ma, a oryginał już nie działa, więc nie da się go zachować.");
}

bool RwZgloszenieKoduStan::zachowaj() const
{
    const auto* g = group();
    // The server copies the original, so it must still work, and there must be no copy yet.
    return g && !g->dowod && g->oryginalDo;
}

bool RwZgloszenieKoduStan::admin() const
{
    // While the user's own record is not loaded the answer is no, so the actions that need this
    // role stay hidden until it comes.
    if (!reruvu_ || !reruvu_->ja())
        return false;
    const auto& rola = reruvu_->ja()->rola;
    return rola == u"wlasciciel" || rola == u"administrator";
}

QVariant RwZgloszenieKoduStan::odwolanie() const
{
    const auto* g = group();
    const auto appeal = g ? g->openAppeal() : std::nullopt;
    if (!appeal)
        return {};
    // naKwicie stays empty when no decision was written, so that no empty quotation is shown.
    return QVariantMap{{QStringLiteral("kiedy"), rwDateTime(appeal->at.seconds, now())},
                       {QStringLiteral("naKwicie"), g->decyzja ? tx("Na kwicie było: „%@”", *g->decyzja) : QString()},
                       {QStringLiteral("opis"), tx("„%@”", appeal->opis.value_or(QString()))}};
}

bool RwZgloszenieKoduStan::decyzja() const
{
    const auto* g = group();
    // False for a missing group and for a closed one with an open appeal, where the appeal is what
    // waits for an answer. An open group gives true even with an appeal, and a closed one without
    // an appeal gives true together with zamknieta().
    return g && !(g->zamkniete && g->openAppeal());
}

bool RwZgloszenieKoduStan::otwarta() const
{
    return openGroup() != nullptr;
}

bool RwZgloszenieKoduStan::zablokuj() const
{
    const auto* g = openGroup();
    // A sender who is already blocked is not offered a second block; closing the group remains.
    return g && !g->zablokowany;
}

bool RwZgloszenieKoduStan::wstrzymaj() const
{
    const auto* g = openGroup();
    // Once the original has stopped working there is no code left to withhold.
    return g && g->oryginalDo;
}

QString RwZgloszenieKoduStan::zamknijTekst() const
{
    const auto* g = group();
    // The label follows the same test as rwCloseCodeReportCard: with a block in place closing only
    // finishes the case, without one it means that nothing was done.
    return g && g->zablokowany ? tx("Zamknij") : tx("Bez działań");
}

QString RwZgloszenieKoduStan::powod() const
{
    return tx("„%@”", rwReasonText(currentReason()));
}

QVariantList RwZgloszenieKoduStan::powody() const
{
    QVariantList items;
    // The last key, "regulamin", has no branch in rwReasonText and gets its text from the fallback
    // there.
    for (const auto& key : senderReasons)
        items.append(QVariantMap{{QStringLiteral("klucz"), key}, {QStringLiteral("tekst"), rwReasonText(key)}});
    return items;
}

bool RwZgloszenieKoduStan::powodZmienny() const
{
    const auto* g = group();
    return g && !rwIsChildReport(*g);
}

QString RwZgloszenieKoduStan::zasieg() const
{
    const auto* g = group();
    return g ? rwBlockScope(*g) : QString();
}

QVariant RwZgloszenieKoduStan::zamknieta() const
{
    const auto* g = group();
    // A closed group with an open appeal gives nothing here, the counterpart of the test in
    // decyzja().
    if (!g || !g->zamkniete || g->openAppeal())
        return {};
    return QVariantMap{{QStringLiteral("kiedy"), rwDate(g->zamkniete->seconds, true, now())},
                       {QStringLiteral("tekst"), tx("„%@”", g->decyzja.value_or(QString()))},
                       {QStringLiteral("poOdwolaniu"), rwAnsweredAppeals(*g)}};
}

QStringList RwZgloszenieKoduStan::maile() const
{
    QStringList titles;
    if (const auto* g = group())
        for (const auto& mail : rwReplyMails(*g))
            titles.append(mail.tytul);
    return titles;
}

void RwZgloszenieKoduStan::prepare(ReruvuKarta karta)
{
    // reruvu_ is not checked: callers come here only after finding a group, and a group is found
    // only through a live model.
    reruvu_->setKarta(std::move(karta));
}

void RwZgloszenieKoduStan::zdejmijBlokade()
{
    // The condition is tested again at the call, so a request made after the block or the role has
    // changed prepares nothing.
    if (zdejmij())
        prepare(rwUnblockAccountCard(*group(), *group()->nadawcaKonto));
}

void RwZgloszenieKoduStan::zachowajDowod()
{
    if (zachowaj())
        prepare(rwKeepEvidenceCard(*group()));
}

void RwZgloszenieKoduStan::przedluzDowod()
{
    // Unlike keeping evidence, extending and deleting it need the owner's or administrator's role
    // as well as an existing copy.
    if (const auto* g = group(); g && g->dowod && admin())
        prepare(rwExtendEvidenceCard(*g));
}

void RwZgloszenieKoduStan::usunDowod()
{
    if (const auto* g = group(); g && g->dowod && admin())
        prepare(rwDeleteEvidenceCard(*g));
}

void RwZgloszenieKoduStan::rozpatrz()
{
    const auto* g = group();
    // group() is used, not openGroup(), because an appeal can also come on a closed group. Without
    // an open appeal nothing is prepared.
    if (const auto appeal = g ? g->openAppeal() : std::nullopt)
        prepare(rwDecideAppealCard(*g, *appeal));
}

void RwZgloszenieKoduStan::zablokujKonto()
{
    // The choice goes in as it is; for a report about a child rwBlockSenderCard puts the fixed
    // reason in its place.
    if (zablokuj())
        prepare(rwBlockSenderCard(*group(), dla()));
}

void RwZgloszenieKoduStan::wstrzymajKod()
{
    if (wstrzymaj())
        prepare(rwHoldCodeCard(*group()));
}

void RwZgloszenieKoduStan::zamknij()
{
    if (const auto* g = openGroup())
        prepare(rwCloseCodeReportCard(*g));
}

void RwZgloszenieKoduStan::odpisz(int index)
{
    const auto* g = group();
    // A negative index has to stop here, as the cast to std::size_t below would turn it into a
    // huge one.
    if (!g || index < 0)
        return;
    // The mails are built again from the group as it is now, so the index is tested against this
    // fresh list and one past its end opens nothing. The link only opens a draft in the user's
    // mail application.
    const auto mails = rwReplyMails(*g);
    if (std::size_t(index) < mails.size())
        QDesktopServices::openUrl(mails[std::size_t(index)].url);
}

} // namespace plivok
