/*
 * Checks the string functions from plural choice to finished text: Strings::plural picks a form
 * for a count, Strings::fill puts values into a format, and Strings::resolve turns a key, its
 * values and a language into the text to show. The resolve helper works on a small test table and
 * takes the language as an argument. The last two tests call Strings::lookup and tx, which are
 * given neither, so they run under a Language::Binding.
 */
#include "base/Strings.h"

#include "tests/base/TextPrinting.h"

#include <gtest/gtest.h>

#include <vector>

namespace plivok {
// Declared by hand, so the name and namespace have to match the generated definition for the test
// to link.
StringTable testStrings(); // made from TestStrings.json by the same generator as the program's table
}

using namespace plivok;

namespace {

QString resolve(std::string_view key, std::vector<TextArg> args, Language language)
{
    return Strings::resolve(testStrings(), key, args, language);
}

} // namespace

// Polish counts by CLDR: one is 1 alone; few ends in 2-4 but not 12-14; the rest of the whole numbers are many.
TEST(Strings, CountsByThePluralRulesOfTheLanguage)
{
    // 101 ends in 1 but is not 1, so it is many; 104 ends in 4 and not in 14, so it is few.
    // Negative counts go by their digits, so -2 is few. The smallest qint64 ends in 08 and is
    // many; its magnitude does not fit a qint64, so simply negating it would overflow.
    const std::pair<qint64, Plural> polish[] = {
        {1, Plural::one},
        {2, Plural::few},
        {5, Plural::many},
        {12, Plural::many},
        {22, Plural::few},
        {25, Plural::many},
        {101, Plural::many},
        {0, Plural::many},
        {14, Plural::many},
        {104, Plural::few},
        {-2, Plural::few},
        {1'000'000'000'000'000'002, Plural::few},
        {std::numeric_limits<qint64>::min(), Plural::many},
    };
    for (const auto& [count, plural] : polish)
        EXPECT_EQ(Strings::plural(Language::pl, count), plural) << count;
    // English has two forms here, and only 1 itself takes the first: 21 is other although it ends
    // in 1.
    const std::pair<qint64, Plural> english[] = {
        {1, Plural::one}, {0, Plural::other}, {2, Plural::other}, {11, Plural::other}, {21, Plural::other},
    };
    for (const auto& [count, plural] : english)
        EXPECT_EQ(Strings::plural(Language::en, count), plural) << count;
}

TEST(Strings, FillsPlaceholdersInOnePass)
{
    // Inserted values are not scanned again: the first row's value "%@" stays as text and "Ani"
    // goes to the next place. A placeholder left without a value stays visible, "%%" is not
    // shortened, and "%ld" and "%d" are not placeholders. "%@" also takes a number.
    const std::tuple<QString, std::vector<TextArg>, QString> cases[] = {
        {"Wysłano %@ do %@", {QString("%@"), QString("Ani")}, "Wysłano %@ do Ani"},
        {"%@ i %lld", {QString("%1 %lld"), qint64(3)}, "%1 %lld i 3"},
        {"%lld%% i 100%", {qint64(-7)}, "-7%% i 100%"},
        {"%@ bez wartości %lld", {QString("jedna")}, "jedna bez wartości %lld"},
        {"%ld i %d zostają", {qint64(1)}, "%ld i %d zostają"},
        {"%@", {qint64(5)}, "5"},
        {"", {}, ""},
    };
    for (const auto& [format, args, filled] : cases)
        EXPECT_EQ(Strings::fill(format, args), filled) << format;
}

TEST(Strings, ShowEnglishEntriesAndPolishKeys)
{
    struct Case {
        std::string_view key;
        std::vector<TextArg> args;
        QString english;
        QString polish;
    };
    // A key with no entry is shown as it stands, with its values filled in, in both languages. The
    // rows with 1, 3 and 12 files reach the three Polish forms "plik", "pliki" and "plików", while
    // English needs only two.
    const Case cases[] = {
        {"Gotowe", {}, "Done", "Gotowe"},
        {"Wysłano %@ do %@", {QString("zdjęcie"), QString("Ani")}, "Sent zdjęcie to Ani", "Wysłano zdjęcie do Ani"},
        {"Łódź \"ma\" 100%", {}, "Lodz \"has\" 100%", "Łódź \"ma\" 100%"},
        {"żółw", {}, "tortoise", "żółw"},
        {"⌘V.", {}, "Ctrl+V.", "Ctrl+V."}, // a Polish wording true here stands in for the key
        {"Brak wpisu %@", {QString("x")}, "Brak wpisu x", "Brak wpisu x"},
        {"%lld zostało", {qint64(2)}, "2 left", "2 zostało"},
        {"%lld plików z %@", {qint64(1), QString("iPhone'a")}, "1 file from iPhone'a", "1 plik z iPhone'a"},
        {"%lld plików z %@", {qint64(3), QString("iPhone'a")}, "3 files from iPhone'a", "3 pliki z iPhone'a"},
        {"%lld plików z %@", {qint64(12), QString("iPada")}, "12 files from iPada", "12 plików z iPada"},
    };
    for (const auto& [key, args, english, polish] : cases) {
        EXPECT_EQ(resolve(key, args, Language::en), english) << key;
        EXPECT_EQ(resolve(key, args, Language::pl), polish) << key;
    }
}

TEST(Strings, CountedWordsLeaveTheNumberToTheCaller)
{
    // The wordings carry no number, so the count does nothing but choose the form: 22 gives
    // "paczki" and 12 gives "paczek".
    const std::tuple<qint64, QString, QString> cases[] = {
        {1, "parcel", "paczka"},   {2, "parcels", "paczki"},  {5, "parcels", "paczek"},   {12, "parcels", "paczek"},
        {22, "parcels", "paczki"}, {25, "parcels", "paczek"}, {101, "parcels", "paczek"}, {0, "parcels", "paczek"},
    };
    for (const auto& [count, english, polish] : cases) {
        EXPECT_EQ(resolve("%lld paczek", {count}, Language::en), english) << count;
        EXPECT_EQ(resolve("%lld paczek", {count}, Language::pl), polish) << count;
    }
    // The other values still find their places when the count is left out.
    EXPECT_EQ(resolve("%lld nowych od %@", {qint64(2), QString("Ani")}, Language::en), "new from Ani");
    // Dealing the values out to this wording in plain order would put 2 where "Ani" belongs, since
    // "%@" accepts numbers as well.
    EXPECT_EQ(resolve("%lld nowych od %@", {qint64(2), QString("Ani")}, Language::pl), "nowe od Ani");
    EXPECT_EQ(resolve("%lld nowych od %@", {qint64(1), QString("Ani")}, Language::pl), "nowy od Ani");
}

TEST(Strings, ScriptValuesCountWhenTheyAreWholeNumbers)
{
    // A whole number may arrive as a double: 3.0 fills "%lld" as 3, while 2.5 keeps its fraction
    // in "%@". With no values at all the placeholder stays.
    const std::tuple<QString, QVariantList, QString> cases[] = {
        {"%lld z %@", {QVariant(3), QVariant(QString("pięciu"))}, "3 z pięciu"},
        {"%lld z %@", {QVariant(3.0), QVariant(2.5)}, "3 z 2.5"},
        {"%lld z %@", {QVariant(qulonglong(4)), QVariant(7)}, "4 z 7"},
        {"%@", {QVariant(QString("%@ zostaje"))}, "%@ zostaje"},
        {"%lld", {}, "%lld"},
    };
    const Language::Binding polish{Language::pl};
    for (const auto& [key, args, shown] : cases)
        EXPECT_EQ(Strings::lookup(key, args), shown) << key;
}

TEST(Strings, TxChecksItsValuesAndFallsBackToTheKey)
{
    const Language::Binding english{Language::en};
    EXPECT_EQ(tx("Nie ma takiego wpisu"), "Nie ma takiego wpisu");
    // Even under English a key with no entry appears in its own Polish wording, with the values
    // put in.
    EXPECT_EQ(tx("%lld z %@", 3, "pięciu"), "3 z pięciu");
    EXPECT_EQ(tx("%@ bez wpisu %@", QString("a"), QStringView(u"b")), "a bez wpisu b");
    // An unsigned 64-bit size is accepted as a count, so callers can pass a container's size
    // without a cast.
    EXPECT_EQ(tx("%lld", std::size_t(42)), "42");
}
