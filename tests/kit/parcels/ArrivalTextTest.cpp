/*
 * Checks the wording shown for parcels that arrive, together with the folder name and corner sizes
 * used around them. PolishCount picks a plural form, ArrivalText builds counts and sentences in
 * the bound language, ReceivedFolder names a folder and finds a free path, and Corner computes
 * radii. The text tests depend on a Language::Binding being alive while the text is made.
 */
#include "kit/parcels/ArrivalText.h"
#include "kit/parcels/Corner.h"
#include "kit/parcels/PolishCount.h"
#include "kit/parcels/ReceivedFolder.h"

#include "base/Language.h"

#include <gtest/gtest.h>

#include <set>

namespace plivok {
namespace {

using Kinds = std::vector<ItemKind>;

TEST(PolishCount, ChoosesOneFewOrMany)
{
    const QString one = "plik", few = "pliki", many = "plików";
    for (const std::int64_t n : {1})
        EXPECT_EQ(PolishCount::form(n, one, few, many), one) << n;
    // The last digit decides, 2 to 4, unless the last two digits are 12 to 14: 22 and 102 take
    // this form.
    for (const std::int64_t n : {2, 3, 4, 22, 23, 102, 1004})
        EXPECT_EQ(PolishCount::form(n, one, few, many), few) << n;
    // 12 to 14 and 112 are the exceptions to the last digit rule, 21 does not count as one
    // although it ends in 1, and negative numbers always take this form.
    for (const std::int64_t n : {0, 5, 11, 12, 13, 14, 21, 25, 112, -2, -1})
        EXPECT_EQ(PolishCount::form(n, one, few, many), many) << n;
    EXPECT_EQ(PolishCount::phrase(5, one, few, many), "5 plików");
    EXPECT_EQ(PolishCount::phrase(-3, one, few, many), "-3 plików");
}

TEST(ArrivalText, CountsByClassInPolishAndEnglish)
{
    struct Case {
        Kinds kinds;
        const char* pl;
        const char* en;
    };
    // One class of items gets its own noun, and a photo with a video falls back to the general
    // one. An ask, card, hold, request or agentHello counts as a file, so the five different kinds
    // still read as five files.
    const Case cases[] = {
        {{}, "0 rzeczy", "0 items"},
        {{ItemKind::text}, "1 tekst", "1 text"},
        {{ItemKind::photo, ItemKind::video}, "2 rzeczy", "2 items"},
        {{ItemKind::ask, ItemKind::ask}, "2 pliki", "2 files"},
        {{ItemKind::file, ItemKind::card, ItemKind::hold, ItemKind::request, ItemKind::agentHello},
         "5 plików",
         "5 files"},
        {Kinds(22, ItemKind::photo), "22 zdjęcia", "22 photos"},
        {Kinds(12, ItemKind::video), "12 filmów", "12 videos"},
    };
    for (const Case& c : cases) {
        {
            // The inner block ends this binding before the English one begins.
            const Language::Binding polish{Language::pl};
            EXPECT_EQ(ArrivalText::count(c.kinds), QString::fromUtf8(c.pl));
        }
        const Language::Binding english{Language::en};
        EXPECT_EQ(ArrivalText::count(c.kinds), QString::fromUtf8(c.en));
    }
}

TEST(ArrivalText, NamesSendersAndWordsHeadlines)
{
    const Language::Binding polish{Language::pl};
    const ParcelFrom unsigned_ = ParcelFrom::link(std::nullopt);
    EXPECT_EQ(ArrivalText::sender(unsigned_), QString::fromUtf8("Ktoś przez link"));
    EXPECT_EQ(ArrivalText::name(unsigned_), QString::fromUtf8("Bez podpisu"));
    EXPECT_EQ(ArrivalText::sender(ParcelFrom::link(QString("Ola"))), "Ola przez link");
    EXPECT_EQ(ArrivalText::name(ParcelFrom::agent("Robo")), "Robo");

    const Kinds photos{ItemKind::photo, ItemKind::photo};
    EXPECT_EQ(ArrivalText::sent(ParcelFrom::person("Ala"), photos), QString::fromUtf8("Ala: 2 zdjęcia"));
    EXPECT_EQ(ArrivalText::sent(ParcelFrom::device(DeviceKind::iphone), photos),
              QString::fromUtf8("iPhone wysłał 2 zdjęcia"));
    EXPECT_EQ(ArrivalText::sending(ParcelFrom::device(DeviceKind::ipad), photos),
              QString::fromUtf8("iPad wysyła 2 zdjęcia"));

    // The Polish binding is still alive here; the newer one decides the language until the test
    // ends.
    const Language::Binding english{Language::en};
    EXPECT_EQ(ArrivalText::sent(ParcelFrom::device(DeviceKind::mac), {}), "Mac sent 0 items");
    EXPECT_EQ(ArrivalText::sent(unsigned_, photos), "Someone via link: 2 photos");
}

TEST(ReceivedFolder, NamesTheSenderAndTheMinute)
{
    // 2025-03-07 13:05 UTC is 14:05 in Warsaw.
    const WallTime at{std::chrono::seconds{1'741'352'700}};
    EXPECT_EQ(ReceivedFolder::name("Biuro", at, QTimeZone("Europe/Warsaw")), "Biuro 2025-03-07 14.05");
    // The parent step in the sender's name is removed, so a name cannot lead out of the folder it
    // is put in.
    EXPECT_EQ(ReceivedFolder::name("../x", at, QTimeZone::utc()), "x 2025-03-07 13.05");

    const std::filesystem::path parent = "/parent";
    std::set<std::filesystem::path> taken;
    // Captures taken by reference, so the later assignment changes what unique finds on disk.
    const auto exists = [&](const std::filesystem::path& path) { return taken.contains(path); };
    EXPECT_EQ(ReceivedFolder::unique("N", parent, exists), parent / "N");
    taken = {parent / "N", parent / "N 2"};
    // The plain name is tried first and numbering starts at 2; with N and N 2 taken, 3 is the
    // first free one.
    EXPECT_EQ(ReceivedFolder::unique("N", parent, exists), parent / "N 3");
}

TEST(Corner, FollowsTheShorterSide)
{
    EXPECT_DOUBLE_EQ(Corner::radius(1000, 300), 42);
    EXPECT_DOUBLE_EQ(Corner::radius(1000, 1000), 62);
    // The inner radius is the outer one less the gap, but not below the third argument: 22 - 16 =
    // 6 is raised to 10, while 38 - 8 = 30 stands.
    EXPECT_DOUBLE_EQ(Corner::nested(22, 16, 10), 10);
    EXPECT_DOUBLE_EQ(Corner::nested(38, 8, 10), 30);
}

} // namespace
} // namespace plivok
