/*
 * Holds both ReruvuBarwy palettes against one table of written numbers, so that a field's light
 * and dark values stand side by side. The first test walks that table and then the three shades of
 * talia; the second covers the choice of palette, the bounds of odcien and the change signal of
 * RwPaleta. A colour altered in the palette needs the same change in the table here.
 */
#include "app/console/look/ReruvuBarwy.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

// The 8-bit channels and opacities as written in the palette's own table.
struct Expected {
    int red, green, blue;
    // Rows that give three numbers expect an opaque colour; a fourth, as in {18, 18, 18, 0.11},
    // sets the opacity.
    double opacity = 1;
};

void expectColour(const QColor& colour, Expected expected, const char* what)
{
    EXPECT_EQ(colour.red(), expected.red) << what;
    EXPECT_EQ(colour.green(), expected.green) << what;
    EXPECT_EQ(colour.blue(), expected.blue) << what;
    // QColor keeps 16 bits a channel.
    EXPECT_NEAR(colour.alphaF(), expected.opacity, 1e-4) << what;
}

TEST(ReruvuBarwy, HoldTheLightAndDarkColours)
{
    const auto& light = ReruvuBarwy::jasne();
    const auto& dark = ReruvuBarwy::ciemne();
    const struct {
        const char* what;
        // A pointer to member, so one row can read the same field from both palettes, and a new
        // colour needs one more row and no new check.
        QColor ReruvuBarwy::* field;
        Expected light, dark;
    } fields[] = {
        {"papier", &ReruvuBarwy::papier, {242, 241, 236}, {22, 22, 21}},
        {"papier2", &ReruvuBarwy::papier2, {230, 228, 221}, {31, 31, 29}},
        {"papier3", &ReruvuBarwy::papier3, {220, 218, 210}, {42, 42, 39}},
        {"tusz", &ReruvuBarwy::tusz, {18, 18, 18}, {242, 241, 236}},
        {"tusz2", &ReruvuBarwy::tusz2, {86, 84, 78}, {180, 177, 169}},
        {"tusz3", &ReruvuBarwy::tusz3, {107, 104, 98}, {154, 151, 143}},
        {"kreska", &ReruvuBarwy::kreska, {18, 18, 18, 0.11}, {242, 241, 236, 0.12}},
        {"kreska2", &ReruvuBarwy::kreska2, {18, 18, 18, 0.06}, {242, 241, 236, 0.06}},
        {"alarm", &ReruvuBarwy::alarm, {140, 26, 18}, {240, 100, 79}},
        {"alarmTlo", &ReruvuBarwy::alarmTlo, {140, 26, 18, 0.08}, {240, 100, 79, 0.12}},
    };
    for (const auto& row : fields) {
        expectColour(light.*row.field, row.light, row.what);
        expectColour(dark.*row.field, row.dark, row.what);
    }
    // The shades sit in an indexed member, which a pointer to a plain QColor field cannot reach,
    // so they have their own lists, in index order.
    const Expected lightShades[] = {{222, 220, 213}, {203, 201, 193}, {184, 182, 174}};
    const Expected darkShades[] = {{42, 42, 39}, {53, 53, 49}, {65, 65, 60}};
    for (std::size_t i = 0; i < 3; ++i) {
        expectColour(light.talia[i], lightShades[i], "light talia");
        expectColour(dark.talia[i], darkShades[i], "dark talia");
    }

    // The two mirror each other.
    EXPECT_EQ(dark.tusz, light.papier);
    // This ties the first dark shade to papier3, both {42, 42, 39} above; changing one alone fails
    // here as well as in the table.
    EXPECT_EQ(dark.talia[0], dark.papier3);
}

TEST(ReruvuBarwy, FollowTheSchemeAndShareTheLastShade)
{
    // The same object is expected, not merely equal colours, hence the addresses.
    EXPECT_EQ(&ReruvuBarwy::dla(true), &ReruvuBarwy::ciemne());
    EXPECT_EQ(&ReruvuBarwy::dla(false), &ReruvuBarwy::jasne());
    const auto& light = ReruvuBarwy::jasne();
    EXPECT_EQ(light.odcien(0), light.talia[0]);
    EXPECT_EQ(light.odcien(2), light.talia[2]);
    // Indexes past the end reuse the last shade and negative ones the first, so odcien never reads
    // outside the three entries for 7 or -1.
    EXPECT_EQ(light.odcien(7), light.talia[2]);
    EXPECT_EQ(light.odcien(-1), light.talia[0]);

    // A palette that nobody switched is the light one; switching changes every colour at once.
    RwPaleta palette;
    EXPECT_EQ(palette.papier(), light.papier);
    int changes = 0;
    QObject::connect(&palette, &RwPaleta::changed, [&] { ++changes; });
    palette.setCiemna(true);
    // The repeated call changes nothing and must stay silent; a signal for each call would make
    // the count 2.
    palette.setCiemna(true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(palette.papier(), ReruvuBarwy::ciemne().papier);
    EXPECT_EQ(palette.alarm(), ReruvuBarwy::ciemne().alarm);
}

} // namespace
} // namespace plivok
