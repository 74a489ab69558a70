/*
 * Pins down the rules that turn raw numbers and texts into what the console shows: gauge fills,
 * drum places, trimmed text, saturating sums, parcel maps and fans of cards. Each test calls free
 * functions with plain values, most of them from a table of rows whose failure message names the
 * input. Nothing is shared between tests. Where a label is compared, a Language::Binding has to be
 * alive in the scope, since the wording follows the bound language.
 */
#include "app/console/look/RwRules.h"

#include "base/Language.h"

#include <gtest/gtest.h>

#include <limits>

namespace plivok {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(RwRules, GaugesFillUpToTheMaximumAndSayTheWholePercentage)
{
    Language::Binding bound{Language::pl};
    // The bar is held between 0 and 1, while the label keeps the real ratio: 150 of 100 fills the
    // bar yet reads 150, and -5 of 10 empties it yet reads -50. Percentages are cut, not rounded,
    // so 2 of 3 gives 66. A ratio too large for 64 bits reads as the largest integer, and one that
    // is not a number, such as inf of inf, counts as 0.
    const struct {
        double ile, zIle;
        double fraction;
        QString label;
    } cases[] = {
        {25, 100, 0.25, "25 procent"},
        {0, 0, 0, "0 procent"},
        {150, 100, 1, "150 procent"},
        {2, 3, 2.0 / 3, "66 procent"},
        {-5, 10, 0, "-50 procent"},
        {5, -10, 0, "0 procent"},
        {nan, 10, 0, "0 procent"},
        {1e300, 1e-300, 1, "9223372036854775807 procent"},
        {inf, 1, 1, "9223372036854775807 procent"},
        {inf, inf, 0, "0 procent"},
    };
    for (const auto& row : cases) {
        EXPECT_DOUBLE_EQ(rwGaugeFraction(row.ile, row.zIle), row.fraction) << row.ile << " of " << row.zIle;
        EXPECT_EQ(rwGaugeLabel(row.ile, row.zIle), row.label) << row.ile << " of " << row.zIle;
    }
    // The tick's centre marks the threshold; beyond the maximum it sits on the right end.
    EXPECT_EQ(rwGaugeTick(100, 50, 200), 99);
    // The maximum comes first here, unlike in rwGaugeFraction. Half of 200 is 100, less one gives
    // the 99 above; 500 is held to the full 200, less one gives 199.
    EXPECT_EQ(rwGaugeTick(100, 500, 200), 199);
    // No tick at all, rather than one at 0, when the threshold is missing, the maximum is 0 or the
    // ratio is not a number.
    EXPECT_EQ(rwGaugeTick(100, std::nullopt, 200), std::nullopt);
    EXPECT_EQ(rwGaugeTick(0, 50, 200), std::nullopt);
    EXPECT_EQ(rwGaugeTick(inf, inf, 200), std::nullopt);
    EXPECT_EQ(rwGaugeTick(100, nan, 200), std::nullopt);
}

TEST(RwRules, TheDrumStaysWithinItsPeriods)
{
    Language::Binding bound{Language::pl};
    EXPECT_EQ(rwDrumIndex(""), 0);
    EXPECT_EQ(rwDrumIndex("12m"), 4);
    // Keys match by exact case, so "12M" is unknown and falls back to the first period.
    EXPECT_EQ(rwDrumIndex("12M"), 0);
    // Stepping past either end gives nothing; the drum does not wrap round.
    EXPECT_EQ(rwDrumStep("", -1), std::nullopt);
    EXPECT_EQ(rwDrumStep("", 1), "24h");
    EXPECT_EQ(rwDrumStep("12m", 1), std::nullopt);
    EXPECT_EQ(rwDrumStep("12m", -1), "30d");
    const QString polish[] = {"1 h", "24 h", "7 dni", "30 dni", "12 mies."};
    for (std::size_t i = 0; i < std::size(polish); ++i)
        EXPECT_EQ(rwDrumPeriods()[i].label, polish[i]);
    {
        // Labels are worked out in the language bound at the time of the call, so the inner
        // binding takes over while the outer one is still alive.
        Language::Binding english{Language::en};
        EXPECT_EQ(rwDrumPeriods()[2].label, "7 days");
        EXPECT_EQ(rwDrumPeriods()[4].label, "12 mo.");
    }
    // With "12m" chosen: "30 dni" one place left, "7 dni" two, the rest out of sight.
    const struct {
        // Distance is a period's index less the chosen one's. Each place shifts by 64; the scale
        // loses 0.11 a place but stops at 0.78, and from three places on the opacity is 0.
        double distance;
        RwDrumPlace place;
    } places[] = {
        {0, {0, 1, 1}}, {-1, {-64, 0.89, 0.55}}, {-2, {-128, 0.78, 0.28}}, {-3, {-192, 0.78, 0}}, {-4, {-256, 0.78, 0}},
    };
    for (const auto& [distance, place] : places) {
        const auto got = rwDrumPlace(distance);
        EXPECT_DOUBLE_EQ(got.dx, place.dx) << distance;
        EXPECT_DOUBLE_EQ(got.scale, place.scale) << distance;
        EXPECT_DOUBLE_EQ(got.opacity, place.opacity) << distance;
    }
}

TEST(RwRules, AFigureSplitsFromItsUnitAtTheFirstSpace)
{
    // Leading spaces are skipped before the split, and the unit keeps its own inner spaces. A
    // no-break space does not split, so a figure with grouped thousands stays in one piece.
    const struct {
        QString tekst;
        QString figure;
        std::optional<QString> unit;
    } cases[] = {
        {"1234", "1234", std::nullopt},
        {"12 KB", "12", "KB"},
        {"   12 KB", "12", "KB"},
        {"5 czeka na zgodę", "5", "czeka na zgodę"},
        {u"1\u00A0234 paczki"_qs, u"1\u00A0234"_qs, "paczki"},
        {"", "", std::nullopt},
        {"   ", "", std::nullopt},
        {"7 ", "7", std::nullopt},
    };
    for (const auto& row : cases) {
        const auto [figure, unit] = rwValueParts(row.tekst);
        EXPECT_EQ(figure, row.figure) << row.tekst.toStdString();
        EXPECT_EQ(unit, row.unit) << row.tekst.toStdString();
    }
}

TEST(RwRules, TrimsBlanksOrEverySpace)
{
    // The narrow trim is for addresses and names: a no-break space or a line break is part of the text.
    const struct {
        QString text;
        QString blanks;
        // The wider trim also takes U+00A0 and U+202F, but it leaves line breaks in place too.
        QString spaces;
    } cases[] = {
        {" \t anna@example.org\t ", "anna@example.org", "anna@example.org"},
        {u"\u00A0Anna\u202F"_qs, u"\u00A0Anna\u202F"_qs, "Anna"},
        {"\nAnna\n", "\nAnna\n", "\nAnna\n"},
        {" \t ", "", ""},
        {"", "", ""},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(rwTrimmedBlanks(row.text), row.blanks) << row.text.toStdString();
        EXPECT_EQ(rwTrimmedSpaces(row.text), row.spaces) << row.text.toStdString();
    }
}

TEST(RwRules, CountsSumWithoutWrapping)
{
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    constexpr auto least = std::numeric_limits<std::int64_t>::min();
    // A sum past either limit stays at that limit. Operands of opposite sign cannot overflow, so
    // most + least is exactly -1.
    const struct {
        std::int64_t a, b, sum;
    } cases[] = {
        {2, 3, 5},          {most, 1, most},    {1, most, most},   {most, most, most},
        {least, -1, least}, {-1, least, least}, {most, least, -1}, {most - 1, 1, most},
    };
    for (const auto& row : cases)
        EXPECT_EQ(rwCountSum(row.a, row.b), row.sum) << row.a << " + " << row.b;
}

TEST(RwRules, AParcelReachesItsCardUnderItsWireNames)
{
    RwPaczka bare;
    bare.waga = 1500;
    bare.rzeczy = std::numeric_limits<std::int64_t>::max();
    bare.droga = "kod";
    bare.wiek = 40;
    const auto map = rwPaczkaMap(bare);
    // The fields left unset, wgrane, stan and magazyn, get no key at all.
    EXPECT_EQ(map.keys(), (QStringList{"droga", "rzeczy", "waga", "wiek"}));
    // A count stays whole and exact, never a floating-point number.
    EXPECT_EQ(map["rzeczy"].typeId(), QMetaType::LongLong);
    // A double has 53 bits of precision and could not hold this value exactly.
    EXPECT_EQ(map["rzeczy"].toLongLong(), std::numeric_limits<std::int64_t>::max());

    RwPaczka full = bare;
    full.wgrane = 700;
    full.stan = "wgrywa";
    full.magazyn = "s3";
    const auto all = rwPaczkaMap(full);
    EXPECT_EQ(all["wgrane"], 700.0);
    EXPECT_EQ(all["stan"], "wgrywa");
    EXPECT_EQ(all["magazyn"], "s3");
}

TEST(RwRules, LaysOutAFanOfParcelCards)
{
    // A card is 92 wide and the step is at most 66, so two cards take 158. Six cards in 200 share
    // what is left: (200 - 92) / 5 = 21.6. In 150 that would be 11.6, but the step stops at 18, so
    // the fan grows to 92 + 5 * 18 = 182, wider than its room.
    const struct {
        int count;
        double szer, step, width;
    } fans[] = {
        {0, 300, 0, 92}, {1, 300, 0, 92}, {2, 300, 66, 158}, {6, 200, 21.6, 200}, {6, 150, 18, 182},
    };
    for (const auto& row : fans) {
        const auto fan = rwFan(row.count, row.szer);
        EXPECT_NEAR(fan.step, row.step, 1e-9) << row.count << " " << row.szer;
        EXPECT_NEAR(fan.width, row.width, 1e-9) << row.count << " " << row.szer;
    }
    EXPECT_EQ(rwFanTilt(0), -3.0);
    EXPECT_EQ(rwFanTilt(6), -3.0);
    EXPECT_EQ(rwFanTilt(5), 1.4);
}

TEST(RwRules, AParcelShowsProgressOnlyWhileItIsUploaded)
{
    const auto parcel = [](std::optional<QString> stan, double waga, std::optional<double> wgrane) {
        RwPaczka p;
        p.stan = std::move(stan);
        p.waga = waga;
        p.wgrane = wgrane;
        return p;
    };
    EXPECT_EQ(rwUploadFraction(parcel("wgrywa", 200, 50)), 0.25);
    // Progress not yet known counts as 0, which still shows a bar; std::nullopt, as for a weight
    // of 0 or another state, means no bar.
    EXPECT_EQ(rwUploadFraction(parcel("wgrywa", 200, std::nullopt)), 0.0);
    EXPECT_EQ(rwUploadFraction(parcel("wgrywa", 200, 900)), 1.0);
    EXPECT_EQ(rwUploadFraction(parcel("wgrywa", inf, inf)), 0.0);
    EXPECT_EQ(rwUploadFraction(parcel("wgrywa", 0, 50)), std::nullopt);
    EXPECT_EQ(rwUploadFraction(parcel("czeka", 200, 50)), std::nullopt);
    EXPECT_EQ(rwUploadFraction(parcel(std::nullopt, 200, 50)), std::nullopt);

    Language::Binding bound{Language::en};
    EXPECT_EQ(rwStorageLabel(QString("s3")), "S3");
    EXPECT_EQ(rwStorageLabel(QString("dysk")), "disk");
    // A storage name that is set but not known is labelled as a disk.
    EXPECT_EQ(rwStorageLabel(QString("nfs")), "disk");
    EXPECT_EQ(rwStorageLabel(std::nullopt), std::nullopt);
}

} // namespace
} // namespace plivok
