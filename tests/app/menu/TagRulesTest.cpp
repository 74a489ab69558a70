/*
 * Runs tables of inputs through the rules behind the menu and compares the results with values
 * worked out by hand. The TagRules cases take a request's phase, the reduced-motion choice and
 * plain times, and check the tag's place, its string, its motions and its countdown ring. The
 * LinkaRequests cases narrow a list of paired cards down to the phones that can be asked. The
 * MoreMenu cases then check how such phones turn into menu entries, with Polish as the bound
 * language. Times are passed in as numbers, so nothing here waits or reads a clock.
 */
#include "app/menu/TagRules.h"
#include "app/menu/LinkaRequests.h"
#include "app/menu/MoreMenu.h"
#include "base/Language.h"
#include "tests/app/menu/Fakes.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using Phase = MacLinka::Phase;
using Hang = TagRules::Hang;

TEST(TagRules, TheTagHangsMovesAndFadesByPhase)
{
    struct Case {
        Phase phase;
        bool lowered;
        Hang moving, reduced;
    };
    // `rest` and `unseen` differ only in the last value, so a tag can vanish without leaving its
    // place.
    const Hang rest{0, 0, 1}, above{-62, 0, 1}, unseen{0, 0, 0};
    // The reduced column holds only `rest` and `unseen`: with reduced motion the tag is shown in
    // place or hidden, never shifted. `lowered` matters while sending or waiting, where a tag not
    // yet lowered starts above its place.
    const Case cases[] = {
        {Phase::sending, false, above, unseen},      {Phase::waiting, false, above, unseen},
        {Phase::sending, true, rest, rest},          {Phase::waiting, true, rest, rest},
        {Phase::answered, true, above, unseen},      {Phase::declined, true, rest, rest},
        {Phase::falling, true, {110, 7, 0}, unseen}, {Phase::failed, true, rest, rest},
        {Phase::gone, true, unseen, unseen},
    };
    for (const auto& [phase, lowered, moving, reduced] : cases) {
        EXPECT_EQ(TagRules::hang(phase, lowered, false), moving) << int(phase) << lowered;
        EXPECT_EQ(TagRules::hang(phase, lowered, true), reduced) << int(phase) << lowered;
    }
}

TEST(TagRules, TheStringEndsAtTheEyelet)
{
    // The string starts 12 points over the row; the eyelet's centre is 25 points under the card's top.
    const std::tuple<double, Phase, double> cases[] = {
        {0, Phase::waiting, 37},
        {-20, Phase::answered, 17},
        {-62, Phase::answered, 0},
        {110, Phase::falling, 0},
    };
    // The height is y + 25 + 12, never below zero: 0 gives 37 and -20 gives 17, while -62 would
    // give -25 and is held at 0. A falling tag has no string at all, although 110 would add up to
    // 147.
    for (const auto& [y, phase, height] : cases)
        EXPECT_DOUBLE_EQ(TagRules::stringHeight(y, phase), height) << y;
}

TEST(TagRules, MotionsTakeTheirTime)
{
    // Card and string part ways only when the tag falls with full motion: the card takes 420 ms
    // and the string 140. Reduced motion gives both the same 300 ms.
    const std::tuple<Phase, bool, int, int> cases[] = {
        {Phase::answered, false, 340, 340}, {Phase::falling, false, 420, 140}, {Phase::declined, false, 400, 400},
        {Phase::gone, false, 400, 400},     {Phase::answered, true, 300, 300}, {Phase::falling, true, 300, 300},
    };
    for (const auto& [phase, reduce, card, string] : cases) {
        EXPECT_EQ(TagRules::cardMotion(phase, reduce).milliseconds, card) << int(phase) << reduce;
        EXPECT_EQ(TagRules::stringMotion(phase, reduce).milliseconds, string) << int(phase) << reduce;
    }
    EXPECT_EQ(TagRules::lowering(true).milliseconds, 200);
    // Coming down, the tag swings past its place before it settles there.
    const auto drop = TagRules::lowering(false);
    // Samples the curve at 101 points, since an overshoot lies between the ends and the end value
    // alone would not show it. The division is by 100.0 because integer division would give 0 for
    // every step but the last.
    double furthest = 0;
    for (int i = 0; i <= 100; ++i)
        furthest = std::max(furthest, drop.curve.valueForProgress(i / 100.0));
    EXPECT_GT(furthest, 1.05);
    // However far the curve swings, it must end exactly at 1, or the tag would settle beside its
    // place.
    EXPECT_DOUBLE_EQ(drop.curve.valueForProgress(1), 1);
}

TEST(TagRules, TheRingTicksWithTheRequestsTime)
{
    // The whole time over 40π, held between a quarter second and four.
    const std::pair<double, int> cases[] = {
        {0, 250}, {0.5, 250}, {10, 250}, {300, 2387}, {502.66, 4000}, {900, 4000}, {-5, 250},
    };
    // For 300 seconds, 300 / 125.66 is about 2.387 s, hence 2387 ms. Ten seconds would give about
    // 80 ms and is raised to 250, 900 would give over 7 s and is cut to 4000, and a deadline
    // before the start also gets the lower bound.
    for (const auto& [whole, milliseconds] : cases)
        EXPECT_EQ(TagRules::tick(UnixTime{1000}, UnixTime{1000 + whole}).count(), milliseconds) << whole;
}

TEST(TagRules, TheRingShowsTheTimeLeftOnlyWhileTheRequestIsOpen)
{
    MacLinka::Tag tag;
    tag.sent = UnixTime{1000};
    tag.deadline = UnixTime{1300};
    // The share left is (deadline - at) / (deadline - sent): at 1150 it is 150 / 300 = 0.5. Times
    // outside the span are held to 0 and 1, so 900 does not give 400 / 300. An answered request
    // shows 0 even with half its time left.
    const std::tuple<Phase, double, double> cases[] = {
        {Phase::sending, 1000, 1},  {Phase::waiting, 1150, 0.5}, {Phase::waiting, 1400, 0}, {Phase::waiting, 900, 1},
        {Phase::answered, 1150, 0}, {Phase::declined, 1150, 0},  {Phase::failed, 1000, 0},
    };
    for (const auto& [phase, at, left] : cases) {
        tag.phase = phase;
        EXPECT_DOUBLE_EQ(TagRules::remaining(tag, UnixTime{at}), left) << int(phase) << at;
    }
    tag.phase = Phase::waiting;
    // With the deadline equal to the sending time the share would be 0 / 0, so this case needs an
    // answer of its own.
    tag.deadline = tag.sent;
    EXPECT_EQ(TagRules::remaining(tag, tag.sent), 0) << "a request of no time shows an empty ring";
}

// `asks` has three states: yes, no, and nothing said. The last two both keep a phone off the list
// of those that can be asked.
DeviceCard card(std::uint8_t key, DeviceKind kind, QString name, std::optional<bool> asks = true, bool reachable = true)
{
    return test::deviceCard(key, kind, std::move(name), asks, reachable);
}

TEST(LinkaRequests, OffersOnlyPhonesThatCanAnswerAComputerThatCanBeAnswered)
{
    const auto own = card(9, DeviceKind::mac, "Biurko");
    // Each card left out fails in one respect only: it is a Mac, says it takes no questions, says
    // nothing about them, or is not reachable. A failure therefore points at the single condition
    // that broke.
    const std::vector<DeviceCard> paired{
        card(1, DeviceKind::iphone, "iPhone Ani"),
        card(2, DeviceKind::mac, "Inny Mac"),
        card(3, DeviceKind::ipad, "iPad Oli"),
        card(4, DeviceKind::iphone, "Bez pytań", false),
        card(5, DeviceKind::iphone, "Stary", std::nullopt),
        card(6, DeviceKind::iphone, "Bez skrzynki", true, false),
    };
    const auto names = [](const std::vector<DeviceCard>& cards) {
        QStringList list;
        for (const auto& card : cards)
            list << card.name;
        return list;
    };
    // The lists are compared in order, so this also checks that the phones keep the order in which
    // they were paired.
    EXPECT_EQ(names(LinkaRequests::askable(true, own, paired)), (QStringList{"iPhone Ani", "iPad Oli"}));
    EXPECT_TRUE(LinkaRequests::askable(false, own, paired).empty()) << "no parcel sender";
    EXPECT_TRUE(LinkaRequests::askable(true, std::nullopt, paired).empty()) << "no card of its own";
    EXPECT_TRUE(LinkaRequests::askable(true, card(9, DeviceKind::mac, "Biurko", true, false), paired).empty())
        << "an own card that names no mailbox";
}

TEST(MoreMenu, AsksThePhonesFromASubmenuOfItsOwn)
{
    const Language::Binding polish{Language::pl};
    using Kind = MoreMenu::Entry::Kind;
    const auto ania = card(1, DeviceKind::iphone, "iPhone Ani");
    const auto ola = card(3, DeviceKind::ipad, "iPad Oli");

    const auto none = MoreMenu::entries({.receiving = true});
    EXPECT_EQ(none.front().text, "Otwórz Pobrane") << "no phone, no submenu and no separator";

    // Not receiving does not take the submenu away; it only puts the notice above it. The size
    // check comes first because entries 3 and 4 are read by index.
    const auto offline = MoreMenu::entries({.receiving = false, .phones = {ania}});
    ASSERT_GE(offline.size(), 5u);
    EXPECT_EQ(offline[3].kind, Kind::submenu) << "under the notice";
    EXPECT_EQ(offline[3].text, "Z telefonu");
    EXPECT_EQ(offline[4].kind, Kind::separator);

    struct Row {
        Kind kind;
        const char* text;
        AskWant want;
        // Null for a header row, which asks nobody; the loop below then compares only its kind and
        // text.
        const DeviceCard* phone;
    };
    const std::vector<Row> one{
        {Kind::command, "Zdjęcie", AskWant::photo, &ania},
        {Kind::command, "Film", AskWant::video, &ania},
        {Kind::command, "Plik", AskWant::file, &ania},
        {Kind::command, "Tekst", AskWant::text, &ania},
    };
    // With one phone the four wants stand alone, as there is nothing to tell apart. With two, each
    // phone's four follow a header with its name, which makes ten rows.
    const std::vector<Row> two{
        {Kind::header, "iPhone Ani", AskWant::any, nullptr}, {Kind::command, "Zdjęcie", AskWant::photo, &ania},
        {Kind::command, "Film", AskWant::video, &ania},      {Kind::command, "Plik", AskWant::file, &ania},
        {Kind::command, "Tekst", AskWant::text, &ania},      {Kind::header, "iPad Oli", AskWant::any, nullptr},
        {Kind::command, "Zdjęcie", AskWant::photo, &ola},    {Kind::command, "Film", AskWant::video, &ola},
        {Kind::command, "Plik", AskWant::file, &ola},        {Kind::command, "Tekst", AskWant::text, &ola},
    };
    const std::pair<std::vector<DeviceCard>, const std::vector<Row>*> cases[] = {{{ania}, &one}, {{ania, ola}, &two}};
    for (const auto& [phones, expected] : cases) {
        const auto menu = MoreMenu::fromPhone(phones);
        // Stops the test on a wrong size, since the loop indexes `menu.entries` by the expected
        // count.
        ASSERT_EQ(menu.entries.size(), expected->size()) << phones.size();
        for (std::size_t i = 0; i < expected->size(); ++i) {
            const auto& entry = menu.entries[i];
            const auto& row = (*expected)[i];
            EXPECT_EQ(entry.kind, row.kind) << i;
            EXPECT_EQ(entry.text, QString::fromUtf8(row.text)) << i;
            if (row.phone) {
                EXPECT_EQ(entry.command, MoreMenu::Command::ask) << i;
                EXPECT_EQ(entry.want, row.want) << i;
                EXPECT_EQ(entry.phone, MoreMenu::phoneID(*row.phone)) << i;
            }
        }
    }
    // The wants read the same under both phones, so the phone's ID is what tells their commands
    // apart.
    EXPECT_NE(MoreMenu::phoneID(ania), MoreMenu::phoneID(ola));
}

} // namespace
} // namespace plivok
