/*
 * Covers four small clipboard helpers: what a set of copied items is called, how a pasted web
 * address is split, whether the clipboard has changed since it was last noted, and when the policy
 * allows access. Most checks are tables of inputs with their expected results. The test of
 * remembered changes writes a real settings file in a fresh folder and opens it a second time.
 */
#include "kit/model/ClipKind.h"
#include "kit/model/ClipboardPolicy.h"
#include "kit/model/ClipboardSeen.h"
#include "kit/model/PastedLink.h"

#include "base/Language.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

using namespace plivok;
using Thing = ClipKind::Thing;

namespace {

// Each inner list holds the types offered by one copied item, so the number of lists is the number
// of items before any are skipped.
std::optional<ClipKind> classify(std::initializer_list<QStringList> items)
{
    const std::vector<QStringList> list(items);
    return ClipKind::classify(list);
}

// An item that offers nothing but this type is not counted; beside an image type, as in the first
// row below, it does not get in the way.
const QStringList fileURL{QStringLiteral("x-special/gnome-copied-files")};

} // namespace

TEST(ClipKind, EachItemCountsAsWhatAPasteWouldTake)
{
    // When an item offers several types the more specific one wins: an image over copied files, a
    // link or a video over plain text. Audio and archives have no kind of their own and count as
    // files.
    const std::pair<QStringList, std::optional<Thing>> cases[] = {
        {{"image/png", "x-special/gnome-copied-files"}, Thing::photo},
        {{"text/uri-list", "text/plain"}, Thing::link},
        {{"text/plain;charset=utf-8"}, Thing::text},
        {{"text/html", "text/plain"}, Thing::text},
        {{"audio/mpeg"}, Thing::file},
        {{"video/mp4", "text/plain"}, Thing::video},
        {{"application/pdf"}, Thing::pdf},
        {{"application/zip"}, Thing::file},
        {fileURL, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& [types, thing] : cases) {
        const auto kind = classify({types});
        if (thing)
            EXPECT_EQ(kind, (ClipKind{thing, 1})) << types.join(u' ').toStdString();
        else
            EXPECT_FALSE(kind) << types.join(u' ').toStdString();
    }
}

TEST(ClipKind, AMixHasNoThingAndUncountedItemsDoNotCount)
{
    EXPECT_EQ(classify({{"image/jpeg"}, {"video/quicktime"}}), (ClipKind{std::nullopt, 2}));
    // Four items go in but only the two images count: the bare file reference and the item without
    // types are skipped, and do not turn the rest into a mix.
    EXPECT_EQ(classify({{"image/jpeg"}, fileURL, {"image/png"}, {}}), (ClipKind{Thing::photo, 2}));
    EXPECT_FALSE(classify({fileURL, {}}));
}

TEST(ClipKind, WordsInBothCountsAndLanguages)
{
    const Language::Binding polish{Language::pl};
    struct Case {
        std::optional<Thing> thing;
        int count;
        const char* summary;
        const char* shortSummary;
    };
    // Polish has three forms: one, a few (2 to 4) and many, where 12 belongs to many despite
    // ending in 2. A single item is named without its number.
    const Case cases[] = {
        {Thing::text, 1, "Skopiowany tekst", "Tekst"},
        {Thing::link, 2, "2 skopiowane linki", "2 linki"},
        {Thing::photo, 5, "5 skopiowanych zdjęć", "5 zdjęć"},
        {Thing::video, 1, "Skopiowany film", "Film"},
        {Thing::pdf, 3, "3 skopiowane PDF-y", "3 PDF-y"},
        {Thing::pdf, 1, "Skopiowany PDF", "PDF"},
        {Thing::file, 12, "12 skopiowanych plików", "12 plików"},
        {std::nullopt, 2, "2 skopiowane rzeczy", "2 rzeczy"},
        {std::nullopt, 1, "Skopiowany plik", "Plik"}, // a mix of one cannot be, and reads as a file
    };
    for (const auto& c : cases) {
        const ClipKind kind{c.thing, c.count};
        EXPECT_EQ(kind.summary(), QString::fromUtf8(c.summary));
        EXPECT_EQ(kind.shortSummary(), QString::fromUtf8(c.shortSummary));
    }
    // Made while the Polish binding is still in scope; the newer one decides the words from here
    // on.
    const Language::Binding english{Language::en};
    EXPECT_EQ((ClipKind{std::nullopt, 2}).summary(), u"2 copied items");
    EXPECT_EQ((ClipKind{Thing::photo, 1}).summary(), u"Copied photo");
}

TEST(PastedLink, OneWebAddressSplitsIntoHostAndRest)
{
    const std::pair<const char*, std::optional<std::pair<const char*, const char*>>> cases[] = {
        {"  https://www.example.com/a/b/\n", std::pair{"example.com", "/a/b"}},
        {"https://WWW.Example.com/", std::pair{"WWW.Example.com", ""}},
        {"http://example.com", std::pair{"example.com", ""}},
        {"HTTPS://user@example.com:8443/x?q=1/", std::pair{"example.com", "/x?q=1/"}},
        {"https://example.com/dir/#top", std::pair{"example.com", "/dir/#top"}},
        {"https://example.com/a%20b?x=%C5%81", std::pair{"example.com", "/a%20b?x=%C5%81"}},
        {"https://[2001:db8::1]:80/p", std::pair{"[2001:db8::1]", "/p"}},
        {"https://example.com/a b", std::nullopt},
        {"see https://example.com", std::nullopt},
        {"ftp://example.com/file", std::nullopt},
        {"example.com/page", std::nullopt},
        {"https:///path", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& [text, parts] : cases) {
        const auto link = PastedLink::of(QString::fromUtf8(text));
        if (!parts) {
            EXPECT_FALSE(link) << text;
            continue;
        }
        ASSERT_TRUE(link) << text;
        EXPECT_EQ(link->host, QString::fromUtf8(parts->first)) << text;
        EXPECT_EQ(link->rest, QString::fromUtf8(parts->second)) << text;
        // The url keeps what host and rest leave out, such as the user, the port and the trailing
        // slash.
        EXPECT_EQ(link->url, QUrl(QString::fromUtf8(text).trimmed())) << text;
    }
}

TEST(ClipboardSeen, ChangedOnlyAfterSomethingWasRemembered)
{
    Settings settings{test::freshFolder("seen") / "settings.json"};
    ClipboardSeen seen{settings};
    // With nothing remembered yet, no count is a change, not even one above zero.
    for (const qint64 count : {0, 1, 5})
        EXPECT_FALSE(seen.hasChanged(count));
    seen.remember(5);
    EXPECT_FALSE(seen.hasChanged(5));
    EXPECT_TRUE(seen.hasChanged(6));
    // Kept across starts, under its own key.
    Settings again{settings.file()};
    EXPECT_EQ(again.integer(u"clipboardChangeCount"), 5);
    // A lower count is a change too: 0 differs from the remembered 5, as it may when counting
    // starts over.
    EXPECT_TRUE(ClipboardSeen{again}.hasChanged(0));
}

TEST(ClipboardPolicy, AllowsOnlyWithoutTheFirstAndWithBothOthers)
{
    // Goes through all eight combinations. Exactly one is allowed, and the last check says which,
    // so the other seven are refused.
    int allowed = 0;
    for (const bool first : {false, true})
        for (const bool second : {false, true})
            for (const bool third : {false, true})
                allowed += ClipboardPolicy::allows(first, second, third) ? 1 : 0;
    EXPECT_EQ(allowed, 1);
    EXPECT_TRUE(ClipboardPolicy::allows(false, true, true));
}
