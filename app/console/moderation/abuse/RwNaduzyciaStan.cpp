/*
 * Turns the abuse record held by Reruvu into the texts and rows of one screen, and the operator's
 * input into command cards. The free functions work on the values passed to them; the
 * RwNaduzyciaStan methods read the record anew on each call and wrap the results in variant maps
 * for QML. A change in the followed Reruvu arrives as `changed`, which makes the view read its
 * properties again and refreshes the two row models. Commands end in `setKarta`: this code
 * prepares a card and sends nothing itself.
 */
#include "app/console/moderation/abuse/RwNaduzyciaStan.h"

#include "app/console/RwFollow.h"
#include "app/console/look/RwFormat.h"
#include "app/console/look/RwRules.h"
#include "app/console/moderation/RwKarty.h"
#include "base/Checked.h"
#include "base/Strings.h"
#include "base/Text.h"

#include <cmath>
#include <limits>
#include <utility>

namespace plivok {

namespace {

// Thirty days, the upper end of what the block form accepts.
constexpr std::int64_t mostHours = 720;
constexpr std::int64_t mostThreshold = 1'000'000;
constexpr int shownKeyCharacters = 8;

struct Titled {
    const char* klucz;
    QString tytul;
};

// The one source of the threshold rows and of their count, so an entry added here reaches both. It
// is built afresh on each call, which lets a caller move the titles out.
std::vector<Titled> thresholdTitles()
{
    return {
        {"account_daily_limit", tx("Nowe konta na dobę")},
        {"account_ip_limit", tx("Konta z jednego adresu")},
        {"parcel_ip_limit", tx("Paczki z jednego adresu")},
        {"parcel_poster_limit", tx("Paczki z jednego klucza")},
        {"code_fail_limit", tx("Złe próby kodu")},
        {"share_rate_limit", tx("Kody z jednego urządzenia")},
        {"invite_ip_limit", tx("Zaproszenia z jednego adresu")},
        {"challenge_ip_limit", tx("Wyzwania z jednego adresu")},
    };
}

} // namespace

// Reads an optional sign, then gathers digits from the left: "-12" goes 0, -1, -12. Blanks are not
// skipped, so " 5" gives nothing.
std::optional<std::int64_t> rwTypedWhole(const QString& text)
{
    qsizetype at = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        at = 1;
    }
    // Catches both the empty text and a lone sign, which would otherwise read as 0.
    if (at == text.size())
        return std::nullopt;
    std::int64_t number = 0;
    try {
        for (; at < text.size(); ++at) {
            const QChar c = text[at];
            // Compares with the ASCII digits on purpose: QChar::isDigit would let other scripts'
            // digits through, and the subtraction below would turn them into wrong values.
            if (c < u'0' || c > u'9')
                return std::nullopt;
            const int digit = c.unicode() - u'0';
            // Built on the side of its sign, so that the smallest 64-bit number reads too.
            number = checkedAdd(checkedMul(number, std::int64_t{10}), std::int64_t{negative ? -digit : digit});
        }
    } catch (const ArithmeticError&) {
        // The number left the 64-bit range; for the caller this is the same as text that is no
        // number.
        return std::nullopt;
    }
    return number;
}

QString rwAbuseHeadline(const RwNaduzycia& record)
{
    // Asked first, so that zero counts beside a silent relay are not announced as nobody being
    // blocked.
    if (!record.relay)
        return tx("Serwer Plivoka nie odpowiada.");
    std::int64_t byGuards = 0;
    for (const auto& straznik : record.straznicy)
        byGuards = rwCountSum(byGuards, straznik.zablokowane);
    const std::int64_t all = rwCountSum(byGuards, record.reczne);
    if (all == 0)
        return tx("Nikt nie jest zablokowany.");
    // The total covers both sources and the guards' share is named after it: 3 by guards and 2 by
    // hand read as 5 blocked, 3 of them through limits. With a single source the sentence names
    // just that one.
    const QString count = rwCounted(all, tx("%lld adresów i kluczy zablokowanych", all));
    if (byGuards > 0 && record.reczne > 0)
        return tx("%@, %@ przez limity.", count, rwNumber(double(byGuards), 0));
    if (byGuards > 0)
        return tx("%@ przez limity.", count);
    return tx("%@ ręcznie.", count);
}

QString rwGuardTitle(const QString& nazwa)
{
    const std::pair<const char*, QString> titles[] = {
        {"zle_kody", tx("Złe kody")},
        {"zle_klucze_nadawcy", tx("Złe klucze nadawcy")},
        {"zle_nazwy", tx("Złe @nazwy")},
        {"nazwy_na_konto", tx("Nazwy na konto")},
        {"aktualizacje_nazw", tx("Zmiany wizytówek")},
        {"wyszukania_nazw", tx("Szukanie @nazw")},
        {"paczki_z_klucza", tx("Paczki z jednego klucza")},
        {"paczki_z_adresu", tx("Paczki z jednego adresu")},
        {"podglady_z_adresu", tx("Podglądy linków z jednego adresu")},
        {"kody_z_urzadzenia", tx("Kody z jednego urządzenia")},
        {"pushe_z_adresu", tx("Pushe z jednego adresu")},
        {"pushe_na_uchwyt", tx("Pushe na jeden uchwyt")},
        {"zaproszenia", tx("Zaproszenia")},
        {"wyzwania", tx("Wyzwania App Attest")},
        {"konta_z_adresu", tx("Konta z jednego adresu")},
        {"konta_na_serwerze", tx("Konta na całym serwerze")},
        {"zgloszenia", tx("Zgłoszenia")},
    };
    for (const auto& [key, title] : titles)
        if (nazwa == QLatin1StringView(key))
            return title;
    // An unknown key is returned as it came, so a guard added on the server still gets a row that
    // can be told apart.
    return nazwa;
}

// For display only. Commands and row identity use the full `wartosc`, since two sender keys may
// share their first characters.
QString rwBlockLabel(const RwNaduzycia::Blokada& blokada)
{
    return blokada.rodzaj == u"nadawca" ? Text::cutToGraphemes(blokada.wartosc, shownKeyCharacters) : blokada.wartosc;
}

std::vector<RwPojemnosc> rwCapacityRows(const RwNaduzycia& record)
{
    // The keys of `record.limity`, in the order the gauges are shown. A gauge appears even when
    // its key is missing from the record.
    const std::pair<const char*, QString> rows[] = {
        {"kody", tx("Kody w obiegu")},
        {"konta_doba", tx("Nowe konta dziś")},
        {"pushe", tx("Uchwyty pushy")},
        {"wyzwania", tx("Wyzwania w pamięci")},
    };
    std::vector<RwPojemnosc> gauges;
    for (const auto& [key, title] : rows) {
        const auto found = record.limity.find(QString::fromLatin1(key));
        // Element 0 is the amount used and element 1 the capacity. A missing key, a list that is
        // too short and an empty element all read as 0.
        const auto element = [&](std::size_t i) {
            return found != record.limity.end() && found->second.size() > i ? found->second[i].value_or(0) : 0.0;
        };
        const double used = element(0);
        const double capacity = element(1);
        // With 85 of 100 the alarm is on, as 85 is at least 80. The test for a positive capacity
        // keeps a gauge without data, 0 of 0, from raising it.
        gauges.push_back({title, tx("%@ z %@", rwNumber(used, 0), rwNumber(capacity, 0)), used, capacity,
                          capacity > 0 && used >= 0.8 * capacity});
    }
    return gauges;
}

std::vector<RwProgWiersz> rwThresholdRows(const RwNaduzycia& record)
{
    std::vector<RwProgWiersz> rows;
    // The titles are moved out below; the vector is a temporary of this call, so nobody else sees
    // them emptied.
    for (auto& [key, title] : thresholdTitles()) {
        const QString klucz = QString::fromLatin1(key);
        const auto found = record.progi.find(klucz);
        const double value = found != record.progi.end() ? found->second : 0;
        std::optional<std::int64_t> teraz;
        try {
            // A fraction is cut off, so 12.9 starts the editor from 12. A value that does not fit
            // throws, `teraz` stays empty and the row gets no editor.
            teraz = roundTo<std::int64_t>(value, Rounding::towardZero);
        } catch (const ArithmeticError&) {
            // Beyond what the editor can start from; the row still shows the value.
        }
        rows.push_back({klucz, std::move(title), rwNumber(value, 0), record.zmienione.contains(klucz), teraz});
    }
    return rows;
}

// The command carries the kind together with the whole value; just the title uses the shortened
// label.
ReruvuKarta rwUnblockCard(const RwNaduzycia::Blokada& blokada)
{
    return rwCommandCard(
        QStringLiteral("odblokuj"),
        Json::Value{{"rodzaj", blokada.rodzaj.toStdString()}, {"wartosc", blokada.wartosc.toStdString()}},
        tx("Odblokuj %@", rwBlockLabel(blokada)), tx("Blokada kończy się od razu."));
}

std::optional<ReruvuKarta> rwBlockAddressCard(const QString& adres, const QString& godziny)
{
    const auto hours = rwTypedWhole(godziny);
    // The empty optional must be tested first, as the comparisons dereference it. "0", "721" and
    // "2.5" are all turned away here.
    if (!hours || *hours < 1 || *hours > mostHours)
        return std::nullopt;
    // An address of blanks alone would go out as an empty block.
    const QString trimmed = rwTrimmedSpaces(adres);
    if (trimmed.isEmpty())
        return std::nullopt;
    return rwCommandCard(QStringLiteral("zablokuj_adres"),
                         Json::Value{{"adres", trimmed.toStdString()}, {"godziny", *hours}}, tx("Zablokuj %@", adres),
                         tx("Przez %lld h serwer odpowie temu adresowi tylko odmową.", *hours));
}

// Both directions are the same command: 0 hours ends the hold and 6 hours starts one.
ReruvuKarta rwCodesCard(bool heldNow)
{
    if (heldNow)
        return rwCommandCard(QStringLiteral("wstrzymaj_kody"), Json::Value{{"godziny", 0}}, tx("Wznów paczki z kodów"),
                             tx("Nowe kody znowu działają."));
    return rwCommandCard(QStringLiteral("wstrzymaj_kody"), Json::Value{{"godziny", 6}},
                         tx("Wstrzymaj paczki z kodów na 6 h"),
                         tx("Przez 6 godzin nikt nie zrobi nowej paczki z kodem."));
}

ReruvuKarta rwCleanUpCard()
{
    return rwCommandCard(QStringLiteral("sprzatnij_teraz"), Json::Value::object(), tx("Sprzątnij teraz"),
                         tx("Serwer posprząta wygasłe paczki. Pliki z kontenera trafią do kolejki usuwania."));
}

// `teraz` appears just in the description, for the operator to compare; the command holds the name
// and the new value. The name is not checked against the known thresholds.
std::optional<ReruvuKarta> rwThresholdCard(const QString& nazwa, const QString& tytul, std::int64_t teraz,
                                           const QString& wartosc)
{
    const auto value = rwTypedWhole(wartosc);
    if (!value || *value < 1 || *value > mostThreshold)
        return std::nullopt;
    return rwCommandCard(
        QStringLiteral("zmien_limit"), Json::Value{{"nazwa", nazwa.toStdString()}, {"wartosc", *value}},
        tytul + QStringLiteral(": ") + QString::number(*value),
        tx("Teraz %lld. Zmiana działa od razu po drugim kluczu i zostaje po restarcie serwera.", teraz));
}

// Rights and the operator's own entry are followed besides the record, because `moze()` and
// `owner()` depend on them. Without those signals the buttons and editors would keep their old
// state after a change of role.
void RwNaduzyciaStan::setReruvu(Reruvu* reruvu)
{
    if (rwFollow(this, reruvu_, reruvu, {&Reruvu::naduzyciaChanged, &Reruvu::prawaChanged, &Reruvu::jaChanged},
                 &RwNaduzyciaStan::changed)) {
        emit reruvuChanged();
        emit changed();
    }
}

// Null without a Reruvu or before it has a record, so a non-null result also proves that `reruvu_`
// may be dereferenced. The record belongs to Reruvu: use the pointer at once and do not store it.
const RwNaduzycia* RwNaduzyciaStan::record() const
{
    return reruvu_ && reruvu_->naduzycia() ? &*reruvu_->naduzycia() : nullptr;
}

// Only the exact answer "tak" permits acting; any other answer counts as no.
bool RwNaduzyciaStan::moze() const
{
    return reruvu_ && reruvu_->right(ReruvuEkran::naduzycia) == u"tak";
}

// False as well while Reruvu does not know who the operator is.
bool RwNaduzyciaStan::owner() const
{
    return reruvu_ && reruvu_->ja() && reruvu_->ja()->rola == u"wlasciciel";
}

QString RwNaduzyciaStan::zdanie() const
{
    const auto* r = record();
    return r ? rwAbuseHeadline(*r) : QString();
}

QString RwNaduzyciaStan::pod() const
{
    // An empty text stands for both no hold and no record yet.
    return wstrzymane() ? tx("Nowe paczki z kodów są wstrzymane.") : QString();
}

QVariantList RwNaduzyciaStan::straznicy() const
{
    QVariantList rows;
    if (const auto* r = record())
        for (const auto& s : r->straznicy) {
            // A block whose length grows has that said after its duration, so the shown time is
            // not taken as fixed.
            const QString blokada =
                s.rosnie ? rwDuration(s.blokada) + QStringLiteral(", ") + tx("rośnie") : rwDuration(s.blokada);
            // Numbers go out as formatted text, so the two flags carry the comparisons with zero
            // that the view could not make reliably on that text. `tytul` is also the key by which
            // the row model recognises a guard.
            rows.append(QVariantMap{
                {QStringLiteral("tytul"), rwGuardTitle(s.nazwa)},
                {QStringLiteral("limit"), tx("%@ na %@", rwNumber(s.limit, 0), rwDuration(s.okno))},
                {QStringLiteral("blokada"), blokada},
                {QStringLiteral("odbite"), rwNumber(s.odbite1H, 0)},
                {QStringLiteral("odbiteJest"), s.odbite1H > 0},
                {QStringLiteral("zablokowane"), rwNumber(double(s.zablokowane), 0)},
                {QStringLiteral("zablokowaneJest"), s.zablokowane >= 1},
            });
        }
    return rows;
}

QVariantList RwNaduzyciaStan::blokady() const
{
    QVariantList rows;
    const auto* r = record();
    // An unsent list looks the same as an empty one here; `blokadyJest()` tells them apart.
    if (!r || !r->blokady)
        return rows;
    // Read once, so that the end dates of one list are formatted against the same moment.
    const double now = rwNow();
    // `rodzaj` and the uncut `wartosc` are the row's identity in the model and what `odblokuj()`
    // compares, so neither may be shortened; `linia` is the text to show.
    for (const auto& b : *r->blokady)
        rows.append(QVariantMap{
            {QStringLiteral("rodzaj"), b.rodzaj},
            {QStringLiteral("wartosc"), b.wartosc},
            {QStringLiteral("linia"), b.rodzaj == u"nadawca" ? tx("nadawca %@", rwBlockLabel(b)) : b.wartosc},
            {QStringLiteral("powod"), b.powod},
            {QStringLiteral("koniec"), tx("do %@", rwDate(b.do_.seconds, false, now))},
        });
    return rows;
}

QVariantList RwNaduzyciaStan::pojemnosc() const
{
    QVariantList rows;
    if (const auto* r = record())
        for (const auto& g : rwCapacityRows(*r))
            rows.append(QVariantMap{{QStringLiteral("tytul"), g.tytul},
                                    {QStringLiteral("tekst"), g.tekst},
                                    {QStringLiteral("ile"), g.ile},
                                    {QStringLiteral("zIle"), g.zIle},
                                    {QStringLiteral("alarm"), g.alarm}});
    return rows;
}

QVariantList RwNaduzyciaStan::progi() const
{
    QVariantList rows;
    // Changing a threshold takes both the right to this screen and the owner's role.
    const bool editors = moze() && owner();
    // Without a record an empty one stands in, so the rows exist from the start with the value 0
    // and their number matches `progiIle()`.
    for (const auto& p : rwThresholdRows(record() ? *record() : RwNaduzycia{}))
        rows.append(QVariantMap{
            {QStringLiteral("klucz"), p.klucz},
            {QStringLiteral("tytul"), p.tytul},
            {QStringLiteral("wartosc"), p.wartosc},
            {QStringLiteral("zmieniony"), p.zmieniony},
            {QStringLiteral("teraz"), p.teraz ? QVariant(qint64(*p.teraz)) : QVariant()},
            {QStringLiteral("edytor"), editors && p.teraz.has_value()},
        });
    return rows;
}

// Constant for QML, which is sound because the title list does not depend on the record.
int RwNaduzyciaStan::progiIle() const
{
    return int(thresholdTitles().size());
}

// Opens the form without clearing it, so an address typed earlier is still there.
void RwNaduzyciaStan::zablokuj()
{
    if (!moze())
        return;
    blokuje_ = true;
    emit formChanged();
}

void RwNaduzyciaStan::dalej()
{
    if (!reruvu_)
        return;
    auto karta = rwBlockAddressCard(adres_, godziny_);
    // Input that is refused leaves the form open with its texts as typed.
    if (!karta)
        return;
    // The form is closed and announced before the card is set, so whoever reacts to the new card
    // already finds it closed.
    blokuje_ = false;
    emit formChanged();
    reruvu_->setKarta(std::move(*karta));
}

// Looks the block up in the current record, not in the row that was pressed. If a refresh has
// removed it meanwhile, no card appears.
void RwNaduzyciaStan::odblokuj(const QString& rodzaj, const QString& wartosc)
{
    // One value may be blocked as two kinds at once: the kind says which block is meant.
    if (const auto* r = record(); r && r->blokady)
        for (const auto& b : *r->blokady)
            if (b.rodzaj == rodzaj && b.wartosc == wartosc) {
                reruvu_->setKarta(rwUnblockCard(b));
                return;
            }
}

// Takes the state from the screen instead of the record: if the hold ended just before the press,
// a button that offered to resume still prepares resuming, not a new hold.
void RwNaduzyciaStan::wstrzymaj(bool heldAsShown)
{
    if (record() && moze())
        reruvu_->setKarta(rwCodesCard(heldAsShown));
}

void RwNaduzyciaStan::sprzatnij()
{
    if (record() && moze())
        reruvu_->setKarta(rwCleanUpCard());
}

} // namespace plivok
