/*
 * Presents the four lists of @names: the switch with its counts, the texts of the list held, and
 * its rows. Which list is shown is read from the model's answer and not stored here, so pokaz only
 * starts a load and the view follows when the model signals the change. Also holds the character
 * comparison that the name card uses to mark where two spellings differ.
 */
#include "app/console/moderation/names/RwNazwyEkranStan.h"

#include "app/console/RwFollow.h"
#include "app/console/look/RwFormat.h"
#include "app/console/moderation/reports/RwZgloszeniaEkranStan.h"
#include "base/Strings.h"
#include "base/Text.h"

#include <array>

namespace plivok {

namespace {

struct Lista {
    const char* key;
    QString tytul;
    QString naglowek;
    QString pod;
    QString pusto;
};

// The order is that of the switch, and the first entry doubles as the fallback in textsOf, so
// moving it changes both.
std::array<Lista, 4> lists()
{
    return {{
        {"podobne", tx("Podobne"), tx("Które @nazwy można pomylić?"),
         tx("Po @nazwie wybierasz odbiorcę paczki. Plivok porównuje nowe nazwy ze starszymi i zastrzeżonymi, żeby "
            "wychwycić możliwe podszywanie się."),
         tx("Plivok nie znalazł podobnych @nazw.")},
        {"nowe", tx("Nowe"), tx("Nazwy z ostatnich 7 dni"),
         tx("Po publicznej @nazwie można znaleźć odbiorcę w Plivoku i wysłać mu paczkę."),
         tx("Brak nowych @nazw z ostatnich 7 dni.")},
        {"zgloszone", tx("Zgłoszone"), tx("Nazwy z otwartymi zgłoszeniami"),
         tx("Liczba pod @nazwą pokazuje nierozpatrzone zgłoszenia. Decyzję o zgłoszeniu podejmiesz w sekcji "
            "Zgłoszenia."),
         tx("Nie ma otwartych zgłoszeń dotyczących @nazw.")},
        {"zastrzezone", tx("Zastrzeżone"), tx("Zablokowane warianty nazw"),
         tx("Każdy wpis obejmuje też pisownie z kropką, podkreśleniem lub podobnymi znakami. Serwer pokazuje "
            "wspólny zapis tych wariantów."),
         tx("Nie ma aktywnych zastrzeżeń.")},
    }};
}

/// The texts of a list key; an unknown key reads as the look-alikes.
Lista textsOf(const QString& key)
{
    // The array is a temporary of this call, so the match is returned by value. Before a list has
    // loaded the key is empty and falls through to the first entry.
    for (auto& lista : lists())
        if (key == QLatin1StringView(lista.key))
            return lista;
    return lists().front();
}

} // namespace

// Finds a longest common subsequence of the two names and marks the characters of the first that
// are not in it. For "kot" against "kat", k and t are shared and only o is marked. The result has
// one entry per grapheme of the first name, and an empty second name leaves them all marked.
std::vector<bool> rwSpellingDifference(const QString& own, const QString& other)
{
    const auto canonical = [](const QString& text) {
        QStringList characters = Text::graphemes(text);
        // The same letter may be stored as one code point or as a base with a combining accent;
        // composing both forms makes them compare equal.
        for (auto& character : characters)
            character = character.normalized(QString::NormalizationForm_C);
        return characters;
    };
    const auto a = canonical(own);
    const auto b = canonical(other);
    const auto rows = std::size_t(a.size());
    const auto columns = std::size_t(b.size());
    // Cell x, y holds the common length of the two tails starting there. The extra row and column
    // of zeros stand for empty tails, so the loops fill from the end back.
    std::vector<std::vector<int>> common(rows + 1, std::vector<int>(columns + 1, 0));
    for (auto x = rows; x-- > 0;)
        for (auto y = columns; y-- > 0;)
            common[x][y] = a[qsizetype(x)] == b[qsizetype(y)] ? common[x + 1][y + 1] + 1
                                                              : std::max(common[x + 1][y], common[x][y + 1]);
    std::vector<bool> marked(rows, true);
    for (std::size_t x = 0, y = 0; x < rows && y < columns;) {
        if (a[qsizetype(x)] == b[qsizetype(y)]) {
            marked[x] = false;
            ++x;
            ++y;
        } else if (common[x + 1][y] < common[x][y + 1]) {
            // Skips a character only the other name has, which leaves nothing to mark in this one.
            ++y;
        } else {
            // Passed over with its mark left on; ties come here too.
            ++x;
        }
    }
    return marked;
}

RwNazwyEkranStan::RwNazwyEkranStan(QObject* parent) : QObject(parent), now(rwNow) {}

void RwNazwyEkranStan::setReruvu(Reruvu* reruvu)
{
    // The open name is followed as well as the list, because the rows show which of them is
    // chosen.
    if (!rwFollow(this, reruvu_, reruvu, {&Reruvu::nazwyChanged, &Reruvu::nazwaChanged}, &RwNazwyEkranStan::changed))
        return;
    emit reruvuChanged();
    emit changed();
}

const RwNazwy* RwNazwyEkranStan::list() const
{
    return reruvu_ && reruvu_->nazwy() ? &*reruvu_->nazwy() : nullptr;
}

QVariantList RwNazwyEkranStan::listy() const
{
    QVariantList entries;
    const auto* l = list();
    for (const auto& lista : lists()) {
        const auto key = QString::fromLatin1(lista.key);
        QVariantMap entry{{QStringLiteral("id"), key}, {QStringLiteral("tytul"), lista.tytul}};
        // Without a count the entry has no "ile" at all, which keeps an unknown number apart from
        // a zero.
        if (l)
            if (const auto found = l->ile.find(key); found != l->ile.end())
                entry.insert(QStringLiteral("ile"), qlonglong(found->second));
        entries.append(entry);
    }
    return entries;
}

QString RwNazwyEkranStan::lista() const
{
    const auto* l = list();
    return l ? l->lista : QString();
}

QString RwNazwyEkranStan::naglowek() const
{
    return textsOf(lista()).naglowek;
}

QString RwNazwyEkranStan::pod() const
{
    return textsOf(lista()).pod;
}

QString RwNazwyEkranStan::pusto() const
{
    return textsOf(lista()).pusto;
}

QVariantList RwNazwyEkranStan::wiersze() const
{
    QVariantList rows;
    const auto* l = list();
    if (!l)
        return rows;
    // Read once, so all rows are dated against the same moment.
    const double today = now();
    const auto open = reruvu_->nazwa() ? std::optional(reruvu_->nazwa()->nazwa) : std::nullopt;
    for (const auto& row : l->nazwy) {
        // A row with a name gets the keys of a name entry, one with just a "szkielet" the keys of
        // a reservation, and one with neither is left out.
        if (row.nazwa) {
            QString pod;
            if (l->lista == u"podobne")
                pod = row.jak ? tx("jak @%@", *row.jak) : tx("jak nazwa zastrzeżona");
            else if (l->lista == u"zgloszone" && row.zgloszen)
                pod = rwCountedReports(*row.zgloszen);
            rows.append(
                QVariantMap{{QStringLiteral("nazwa"), *row.nazwa},
                            {QStringLiteral("tytul"), u'@' + *row.nazwa},
                            {QStringLiteral("pod"), pod},
                            {QStringLiteral("prawo"), row.at ? rwDate(row.at->seconds, false, today) : QString()},
                            {QStringLiteral("wybrana"), open == row.nazwa}});
        } else if (row.szkielet) {
            rows.append(QVariantMap{{QStringLiteral("szkielet"), *row.szkielet},
                                    {QStringLiteral("kiedy"),
                                     row.do_ ? tx("do %@", rwDate(row.do_->seconds, true, today)) : tx("na stałe")}});
        }
    }
    return rows;
}

void RwNazwyEkranStan::pokaz(const QString& lista)
{
    // The model and the key are parameters, so the coroutine has its own copies and never touches
    // this screen after a wait. A failed load ends in the model's handler and does not leave the
    // task.
    if (reruvu_)
        reruvu_->spawn([](Reruvu* model, QString lista) -> Task<void> {
            try {
                co_await model->loadNames(std::move(lista));
            } catch (...) {
                model->handle(std::current_exception());
            }
        }(reruvu_, lista));
}

void RwNazwyEkranStan::otworz(const QString& nazwa)
{
    if (reruvu_)
        reruvu_->spawn(reruvu_->lookUpName(nazwa));
}

} // namespace plivok
