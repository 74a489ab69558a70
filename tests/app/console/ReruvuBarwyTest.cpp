/*
 * Pins chosen colours of the light and dark ReruvuBarwy palettes to written numbers, then checks
 * how a palette is picked, how a shade index is bounded and when RwPaleta reports a change. The
 * colour checks go through expectColour, which compares channel by channel, while the later ones
 * compare whole QColor values or addresses.
 */
#include "app/console/ReruvuBarwy.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

// The 8-bit channels and opacities as written in the palette's own table.
struct Expected {
    int red, green, blue;
    // Left out for opaque colours, so {18, 18, 18} expects full opacity. It is checked as a
    // fraction because 8 bits are too coarse: 0.08 would become 20/255, about 0.0784, which misses
    // the 1e-4 tolerance.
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
    expectColour(light.papier, {242, 241, 236}, "light papier");
    expectColour(light.papier3, {220, 218, 210}, "light papier3");
    expectColour(light.tusz, {18, 18, 18}, "light tusz");
    expectColour(light.tusz3, {107, 104, 98}, "light tusz3");
    expectColour(light.kreska, {18, 18, 18, 0.11}, "light kreska");
    expectColour(light.kreska2, {18, 18, 18, 0.06}, "light kreska2");
    expectColour(light.alarm, {140, 26, 18}, "light alarm");
    expectColour(light.alarmTlo, {140, 26, 18, 0.08}, "light alarmTlo");
    expectColour(light.talia[2], {184, 182, 174}, "light talia 2");

    const auto& dark = ReruvuBarwy::ciemne();
    expectColour(dark.papier, {22, 22, 21}, "dark papier");
    expectColour(dark.papier2, {31, 31, 29}, "dark papier2");
    expectColour(dark.tusz2, {180, 177, 169}, "dark tusz2");
    expectColour(dark.kreska, {242, 241, 236, 0.12}, "dark kreska");
    expectColour(dark.kreska2, {242, 241, 236, 0.06}, "dark kreska2");
    expectColour(dark.alarm, {240, 100, 79}, "dark alarm");
    expectColour(dark.alarmTlo, {240, 100, 79, 0.12}, "dark alarmTlo");
    expectColour(dark.talia[1], {53, 53, 49}, "dark talia 1");

    // The two mirror each other.
    EXPECT_EQ(dark.tusz, light.papier);
    // Whole colours are compared here, opacity included, so a change to one of the pair has to be
    // made to the other.
    EXPECT_EQ(dark.talia[0], dark.papier3);
}

TEST(ReruvuBarwy, FollowTheSchemeAndShareTheLastShade)
{
    // Addresses are compared, not colours: dla must hand out the very object that jasne or ciemne
    // returns, not an equal copy.
    EXPECT_EQ(&ReruvuBarwy::dla(true), &ReruvuBarwy::ciemne());
    EXPECT_EQ(&ReruvuBarwy::dla(false), &ReruvuBarwy::jasne());
    const auto& light = ReruvuBarwy::jasne();
    EXPECT_EQ(light.odcien(0), light.talia[0]);
    EXPECT_EQ(light.odcien(2), light.talia[2]);
    // An index outside 0 to 2 is pulled to the nearer end: 7 gives the last shade and -1 the
    // first.
    EXPECT_EQ(light.odcien(7), light.talia[2]);
    EXPECT_EQ(light.odcien(-1), light.talia[0]);

    // A palette that nobody switched is the light one; switching changes every colour at once.
    RwPaleta palette;
    EXPECT_EQ(palette.papier(), light.papier);
    int changes = 0;
    QObject::connect(&palette, &RwPaleta::changed, [&] { ++changes; });
    palette.setCiemna(true);
    // Setting the value it already has must not emit changed, so the count below stays at 1 rather
    // than 2.
    palette.setCiemna(true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(palette.papier(), ReruvuBarwy::ciemne().papier);
    EXPECT_EQ(palette.alarm(), ReruvuBarwy::ciemne().alarm);
}

} // namespace
} // namespace plivok
