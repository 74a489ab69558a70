/*
 * Checks the menu's layout, wording and badge rules as plain function calls, with no window,
 * station or event loop. Most tests walk a table of inputs with expected results and print the
 * input of a failing row. The last two cover the entries of the More menu, with and without
 * receiving, and the size limit and image scale of QR codes.
 */
#include "app/menu/MenuRules.h"
#include "app/menu/MoreMenu.h"
#include "app/ui/QrCode.h"
#include "base/Language.h"

#include <cmath>
#include <limits>
#include <tuple>

#include <gtest/gtest.h>

namespace plivok {
namespace {

// Three tiles fill a row: 4 items need two rows, 2 * 93 + 6 = 192, and 13 need five, 5 * 93 + 4 *
// 6 = 489. From 16 on the height stays there, and an empty grid takes none.
TEST(MenuRules, GridShowsWholeRowsUpToFive)
{
    // 93-point tiles with 6 points between rows.
    const std::pair<int, double> cases[] = {{0, 0},    {1, 93},   {3, 93},   {4, 192},
                                            {13, 489}, {15, 489}, {16, 489}, {60, 489}};
    for (const auto& [count, height] : cases)
        EXPECT_DOUBLE_EQ(MenuRules::gridHeight(count), height) << count;
}

// The room has the last word: 120 in 200 gives 200, although 236 is the least width otherwise.
// Fractions go up, 271.3 to 272, so that the line still fits.
TEST(MenuRules, PullDownFitsItsWidestLineWithinTheRoom)
{
    // {widest line, room the popover leaves, width}
    const std::tuple<double, double, double> cases[] = {
        {120, 304, 236},   // short entries keep the usual width
        {271.3, 304, 272}, // a longer one widens it to whole points
        {410, 304, 304},   // past the room its lines wrap
        {120, 200, 200},   // a narrow popover still holds it
    };
    for (const auto& [natural, room, width] : cases)
        EXPECT_DOUBLE_EQ(MenuRules::panelWidth(natural, room), width) << natural << " in " << room;
}

TEST(MenuRules, TilesRollAwayAtTheEdges)
{
    struct Case {
        // The view's edges measured from the tile's own top: {-40, 400} is a view that starts 40
        // points above the tile and ends 400 below its top.
        double top, bottom;
        bool reduce;
        // An empty Roll means a tile drawn as it is, so the defaults of Roll are part of what is
        // expected.
        MenuRules::Roll roll;
    };
    const double h = 93;
    const Case cases[] = {
        {0, 93, false, {}},                                 // wholly in view
        {-40, 400, false, {}},                              // inside a taller view
        {h / 2, 500, false, {0.94, -16, 0.06 * h, 0.675}},  // half past the top edge
        {-500, -h, false, {0.88, 32, -0.12 * h, 0.35}},     // a whole tile past the bottom edge
        {-500, -3 * h, false, {0.88, 32, -0.12 * h, 0.35}}, // further still
        {h / 2, 500, true, {}},                             // reduced motion draws it as it is
    };
    for (const auto& [top, bottom, reduce, expected] : cases) {
        // The effect grows with the part that is past the edge and stops at a whole tile. At the
        // top edge, half a tile gives half of everything: scale 1 - 0.12 / 2 = 0.94 and opacity 1
        // - 0.65 / 2 = 0.675. The signs of angle and dy differ between the two edges.
        const auto roll = MenuRules::cardRoll(h, top, bottom, reduce);
        EXPECT_NEAR(roll.scale, expected.scale, 1e-9) << top;
        EXPECT_NEAR(roll.angle, expected.angle, 1e-9) << top;
        EXPECT_NEAR(roll.dy, expected.dy, 1e-9) << top;
        EXPECT_NEAR(roll.opacity, expected.opacity, 1e-9) << top;
    }
}

TEST(MenuRules, VideoLengthsRoundHalvesAway)
{
    const std::pair<double, const char*> cases[] = {
        {0, "0:00"},         {59.5, "1:00"},    {65, "1:05"},        {3599.4, "59:59"},
        {3599.5, "1:00:00"}, {3723, "1:02:03"}, {36000, "10:00:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(MenuRules::durationText(seconds), QString::fromLatin1(text)) << seconds;
    // These give no text at all. NaN and infinity have no integer value, so they must be caught
    // before any conversion.
    for (const double broken :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1.0})
        EXPECT_FALSE(MenuRules::durationText(broken)) << broken;
}

// Only what follows the last dot counts, and a dot at the very start or end gives no type. A video
// without a known length stays blank and does not fall back to MOV.
TEST(MenuRules, BadgesNameTheLengthOrTheFileType)
{
    const std::tuple<ItemKind, QString, std::optional<QString>, QString> cases[] = {
        {ItemKind::file, "raport.final.pdf", {}, "PDF"},
        {ItemKind::file, "README", {}, ""},
        {ItemKind::file, ".profile", {}, ""},
        {ItemKind::file, "kopia.", {}, ""},
        {ItemKind::photo, "IMG_1.jpg", {}, ""},
        {ItemKind::video, "film.mov", QString("1:05"), "\u25B6 1:05"},
        {ItemKind::video, "film.mov", {}, ""},
    };
    for (const auto& [kind, name, length, badge] : cases)
        EXPECT_EQ(MenuRules::tileBadge(kind, name, length), badge) << name.toStdString();
}

TEST(MoreMenu, SaysWhenNothingComesOverTheInternet)
{
    const Language::Binding polish{Language::pl};
    using Kind = MoreMenu::Entry::Kind;
    const auto offline = MoreMenu::entries({.receiving = false});
    // Stops the test here if the list is too short, because the first three entries are indexed
    // below.
    ASSERT_GE(offline.size(), 3u);
    EXPECT_EQ(offline[0].kind, Kind::note);
    EXPECT_EQ(offline[0].text, "Odbiór przez internet wyłączony");
    EXPECT_EQ(offline[1].text, "Otwórz Plivok na iPhonie przy tym komputerze");
    EXPECT_EQ(offline[2].kind, Kind::separator);

    // The two switches get opposite values, so mixing them up fails.
    const auto online = MoreMenu::entries({.receiving = true, .copiesOnArrival = false, .launchAtLogin = true});
    EXPECT_EQ(online.front().command, MoreMenu::Command::openDownloads);
    // The two notes and the separator are the whole difference in length.
    EXPECT_EQ(online.size() + 3, offline.size());
    const auto toggle = [&](MoreMenu::Command command) {
        // Ask only for commands that the list holds, since the result of find is dereferenced
        // directly.
        return std::ranges::find(online, command, &MoreMenu::Entry::command)->checked;
    };
    EXPECT_FALSE(toggle(MoreMenu::Command::copiesOnArrival));
    EXPECT_TRUE(toggle(MoreMenu::Command::launchAtLogin));
    EXPECT_EQ(online.back().command, MoreMenu::Command::quit);
    EXPECT_EQ(online.back().shortcut, "Ctrl+Q");
}

TEST(QrCode, RefusesWhatNoVersionHolds)
{
    EXPECT_TRUE(QrCode::encode(QByteArray(2000, 'a')));
    EXPECT_FALSE(QrCode::encode(QByteArray(3000, 'a'))); // beyond version 40 at level M
    const auto code = QrCode::encode("vesmarick://pair?k=x");
    ASSERT_TRUE(code);
    const auto image = code->image();
    // Eight pixels but four points for each module, so the image has a pixel ratio of 2: a code of
    // size 25 is 200 pixels wide and takes 100 points.
    EXPECT_EQ(image.width(), code->size() * 8);
    EXPECT_EQ(image.deviceIndependentSize().width(), code->size() * 4);
}

} // namespace
} // namespace plivok
