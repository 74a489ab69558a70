/*
 * Turns a group of reports about a parcel sent by code into the command cards and sentences of a
 * decision. Each card goes through codeCard, which fills the reason field from the group and
 * leaves the payload and the wording to the builder. Blocking and closing then add a proposed
 * receipt sentence through offerDecisions, while an appeal brings two sentences of its own.
 * Nothing here keeps state or checks whether a command is allowed: the caller does that first and
 * gets the card by value.
 */
#include "app/console/moderation/reports/RwKodDecyzje.h"

#include "app/console/look/RwFormat.h"
#include "app/console/moderation/RwKarty.h"
#include "app/console/moderation/RwReportKinds.h"
#include "app/console/moderation/reports/RwReplies.h"
#include "base/Strings.h"

namespace plivok {

namespace {

using Grupa = RwZgloszenia::Grupa;

// The block card's title and the first sentence of rwDecisionSentences write out 30 on their own,
// so another length has to change there too.
constexpr int blockDays = 30;

/// A card about the group, its reason field opening with the group's prompt.
ReruvuKarta codeCard(const Grupa& g, QString rodzaj, Json::Value dane, QString tytul, QString opis)
{
    auto karta = rwCommandCard(std::move(rodzaj), std::move(dane), std::move(tytul), std::move(opis));
    karta.powodPodpowiedz = rwCodeReasonPrompt(g);
    karta.powod = karta.powodPodpowiedz;
    return karta;
}

// The payload of commands that need nothing but the group's id. The unblock and appeal cards must
// not use it: they act on an account and on a single receipt.
Json::Value aboutGroup(const Grupa& g)
{
    return {{"zgloszenie", g.id.toStdString()}};
}

/// The receipt proposal of the commands that decide the group, with the ready sentences beside it.
void offerDecisions(ReruvuKarta& karta, QString proposed)
{
    karta.naKwit = std::move(proposed);
    karta.zdania = rwDecisionSentences();
}

} // namespace

bool rwIsChildReport(const Grupa& g)
{
    // One report about a child is enough: a group whose main kind is another still counts when
    // rodzaje has the key "child".
    return g.rodzaj == u"child" || (g.rodzaje && g.rodzaje->contains(QStringLiteral("child")));
}

QString rwCodeReasonPrompt(const Grupa& g)
{
    // The kind is lower-cased because it stands after a colon inside the sentence. Of several
    // receipt numbers only the first is written.
    const QString kind = rwReportKindLabel(g.rodzaj).toLower();
    // Without a receipt number its place stays empty.
    const QString number = g.numery && !g.numery->empty() ? QStringLiteral("Z-") + g.numery->front() : QString();
    return tx("zgłoszenie %@: %@", number, kind);
}

QString rwDeviceCount(std::int64_t count)
{
    return rwCounted(count, tx("%lld urządzeń", count));
}

QString rwBlockScope(const Grupa& g)
{
    // Two devices have a wording of their own ("oba"), and a sender without a known account reads
    // as having one. Three devices reach the last branch, where rwDeviceCount joins the number
    // with its noun.
    QString devices;
    if (g.nadawcaKonto && g.nadawcaKonto->urzadzenia == 2)
        devices = tx("Blokada obejmie oba urządzenia konta i każde nowe.");
    else if (!g.nadawcaKonto || g.nadawcaKonto->urzadzenia == 1)
        devices = tx("Blokada obejmie jedyne urządzenie konta i każde nowe.");
    else
        devices = tx("Blokada obejmie wszystkie %@ konta i każde nowe.", rwDeviceCount(g.nadawcaKonto->urzadzenia));
    const QString receipts = g.ile == 1 ? tx("Decyzja pójdzie na kwit zgłaszającego.")
                                        : tx("Decyzja pójdzie na kwity wszystkich zgłaszających.");
    // This must agree with rwBlockSenderCard, which drops the chosen reason for the same groups.
    const QString seen =
        rwIsChildReport(g)
            ? tx("Przy wykorzystywaniu dziecka powodu nie da się zmienić, żeby nie ostrzegać przed postępowaniem.")
            : tx("Nadawca przy następnym kodzie zobaczy, do kiedy ma blokadę, i powód, ale nie zobaczy, kto zgłosił.");
    return devices + u' ' + receipts + u' ' + seen;
}

ReruvuKarta rwUnblockAccountCard(const Grupa& g, const Grupa::Konto& konto)
{
    // The command names the account, not the report: wartosc carries konto.skrot, and the group
    // serves only for the reason's prompt.
    return codeCard(g, QStringLiteral("odblokuj"), {{"rodzaj", "konto"}, {"wartosc", konto.skrot.toStdString()}},
                    tx("Zdejmij blokadę konta %@", konto.skrot),
                    tx("Konto znowu wyśle kody i paczki. Kwity się nie zmienią: jeśli to odpowiedź na odwołanie, "
                       "rozpatrz je osobno."));
}

ReruvuKarta rwKeepEvidenceCard(const Grupa& g)
{
    // The copy is made from the original, so the original must still work.
    // RwZgloszenieKoduStan::zachowaj tests that before the card is built.
    return codeCard(g, QStringLiteral("zachowaj_dowod"), aboutGroup(g), tx("Zachowaj dowód"),
                    tx("Serwer zrobi kopię zaszyfrowanej paczki na 90 dni, zanim oryginał wygaśnie. Klucz mają "
                       "tylko zgłaszający."));
}

ReruvuKarta rwExtendEvidenceCard(const Grupa& g)
{
    return codeCard(g, QStringLiteral("przedluz_dowod"), aboutGroup(g), tx("Przedłuż dowód o 90 dni"),
                    tx("Na żądanie organu: kopia zostaje 90 dni dłużej. Reruvu dalej jej nie otworzy."));
}

ReruvuKarta rwDeleteEvidenceCard(const Grupa& g)
{
    return codeCard(g, QStringLiteral("usun_dowod"), aboutGroup(g), tx("Usuń dowód"),
                    tx("Kopia znika na zawsze, a link z kluczem u zgłaszających przestaje działać. Wymaga drugiego "
                       "klucza."));
}

ReruvuKarta rwDecideAppealCard(const Grupa& g, const Grupa::Odwolanie& appeal)
{
    // The appeal is answered on the one receipt it came from, so it travels under its own id.
    auto karta = codeCard(g, QStringLiteral("rozpatrz_odwolanie"), {{"zgloszenie", appeal.id.toStdString()}},
                          tx("Rozpatrz odwołanie"),
                          tx("Odpowiedź pójdzie tylko na kwit, z którego przyszło odwołanie. Najlepiej, żeby "
                             "rozpatrzył je ktoś inny niż osoba, która zamknęła zgłoszenie. Jeśli zmieniasz los "
                             "nadawcy, zdejmij blokadę osobno."));
    // The sentences of offerDecisions speak of blocking and withholding, so an appeal gets its own
    // pair. The first is filled in, and a card left as it is upholds the decision.
    karta.naKwit = QStringLiteral("Utrzymujemy decyzję.");
    karta.zdania = {QStringLiteral("Utrzymujemy decyzję."), QStringLiteral("Zmieniamy decyzję: zdjęliśmy blokadę.")};
    return karta;
}

ReruvuKarta rwBlockSenderCard(const Grupa& g, const QString& dla)
{
    // The payload and the description both take this value, so the text shown to the moderator is
    // the one the sender will get.
    const QString reason = rwIsChildReport(g) ? QStringLiteral("regulamin") : dla;
    // A sender with no known account is named by nothing: its place in the title stays empty.
    const QString title = tx("Zablokuj konto %@ na 30 dni", g.nadawcaKonto ? g.nadawcaKonto->skrot : QString());
    auto karta =
        codeCard(g, QStringLiteral("zablokuj_nadawce"),
                 {{"zgloszenie", g.id.toStdString()}, {"dni", blockDays}, {"dla_nadawcy", reason.toStdString()}}, title,
                 rwBlockScope(g) + u' ' + tx("Powód dla nadawcy: „%@”", rwReasonText(reason)));
    karta.zgloszenie = g.id;
    // Sentences are picked by position: rwDecisionSentences must keep the one about the block
    // first and the one about no grounds last, which the closing card takes from the back.
    offerDecisions(karta, rwDecisionSentences().front());
    return karta;
}

ReruvuKarta rwHoldCodeCard(const Grupa& g)
{
    // No receipt sentence is proposed, since the group stays open and its reporters are answered
    // when it is closed.
    return codeCard(g, QStringLiteral("wstrzymaj_kod"), aboutGroup(g), tx("Wstrzymaj kod"),
                    tx("Oryginał przestaje działać teraz, jak po terminie. Dowód zostaje. Zgłoszenie czeka dalej na "
                       "decyzję."));
}

ReruvuKarta rwCloseCodeReportCard(const Grupa& g)
{
    auto karta = codeCard(g, QStringLiteral("zamknij_zgloszenie"), aboutGroup(g), tx("Zamknij zgłoszenie"),
                          tx("Decyzja pójdzie na kwity wszystkich zgłaszających. Nic więcej się nie zmienia."));
    const auto sentences = rwDecisionSentences();
    // With a block on the sender the proposal is "Zablokowaliśmy nadawcę na 30 dni.", otherwise
    // "Nie znaleźliśmy podstaw do działania."; the sentence about a withheld code remains a choice
    // in zdania.
    offerDecisions(karta, g.zablokowany ? sentences.front() : sentences.back());
    return karta;
}

} // namespace plivok
