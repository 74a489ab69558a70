/*
 * Checks the pure calculations behind the status icon: where the drip's bead, neck, pill and words
 * lie for a given shape, how progress becomes icon steps, how copies gather into a batch and which
 * clipboard type a paste takes. Nearly all of it is tables of inputs and expected results, with no
 * clock or window. Tests that compare words bind a language first, since the expected strings
 * depend on it.
 */
#include "app/statusbar/DripGeometry.h"
#include "app/statusbar/StatusIcon.h"
#include "base/Language.h"
#include "kit/model/ClipboardBatch.h"
#include "kit/model/PasteChoice.h"

#include <gtest/gtest.h>

using namespace plivok;

namespace {

// Compares size and vertical centre to within 0.01; the horizontal centre and the opacity are left
// to the caller.
void expectPlace(const DripPlace& place, double width, double height, double y, const char* what)
{
    EXPECT_NEAR(place.size.width(), width, 0.01) << what;
    EXPECT_NEAR(place.size.height(), height, 0.01) << what;
    EXPECT_NEAR(place.centre.y(), y, 0.01) << what;
}

} // namespace

TEST(DripGeometry, TheBeadHangsFallsAndLands)
{
    // The row is the height at which the fallen bead and the pill are centred: half the pill's
    // height plus 8, so 56 gives 36 here and 70 gives 43 in the next test.
    const double row = DripGeometry::row({56, 56});
    EXPECT_EQ(row, 36);
    struct Case {
        const char* what;
        DripShape shape;
        double width, height, y;
    };
    // The four shape values are how far the bead is out, its fill, its fall and its bump. A
    // hanging bead keeps its top 5 above the edge at either fill: 5.08 - 20.16 / 2 and 20.77 -
    // 51.53 / 2 both give about -5. Once landed it is 56 across whatever the fill, and a full bump
    // enlarges it by 7 percent, to 59.92.
    const Case cases[] = {
        {"not out yet: its bottom on the edge", {0, 0, 0, 0}, 20.16, 20.16, -10.08},
        {"hanging empty", {1, 0, 0, 0}, 20.16, 20.16, 5.08},
        {"hanging full, top still 5 above", {1, 1, 0, 0}, 46.47, 51.53, 20.77},
        {"in mid-fall", {1, 0, 0.5, 0}, 34.65, 45.70, 16.73},
        {"landed", {1, 0.6, 1, 0}, 56, 56, 36},
        {"squashed past the row", {1, 0, 1.1, 0}, 60.48, 49.28, 42.45},
        {"pulsing", {1, 0, 1, 1}, 59.92, 59.92, 36},
    };
    for (const auto& [what, shape, width, height, y] : cases)
        expectPlace(DripGeometry::bead(shape, row, 52, false), width, height, y, what);
    // With the last argument true the bead also fades with the fall: unseen at 0.44, solid on
    // landing.
    EXPECT_NEAR(DripGeometry::bead({1, 0, 0.44, 0}, row, 52, true).opacity, 0.0, 1e-9);
    EXPECT_NEAR(DripGeometry::bead({1, 0, 1, 0}, row, 52, true).opacity, 1.0, 1e-9);
    expectPlace(DripGeometry::neck({1, 0, 0, 0}, 52), 30, 12, 0, "neck while hanging");
    expectPlace(DripGeometry::neck({1, 0, 1, 0}, 52), 0.001, 0.001, 0, "neck once fallen");
}

TEST(DripGeometry, ThePillOpensTowardsTheRoomyScreenSide)
{
    // Small words still make a bead-sized pill.
    EXPECT_EQ(DripGeometry::pillFor({40, 30}), QSizeF(56, 56));
    const QSizeF size{250, 70};
    EXPECT_EQ(DripGeometry::row(size), 43);
    const auto pill = DripGeometry::pill(1, size, 362, -1);
    EXPECT_EQ(pill.size, size);
    // The pill keeps clear of the bead: its centre is 199 and its half width 125, so its right
    // edge is at 324, while a bead of radius 28 around 362 begins at 334. That leaves a gap of 10.
    EXPECT_EQ(pill.centre, QPointF(199, 43));
    const auto words = DripGeometry::words(1, size, 362, -1);
    EXPECT_EQ(words.centre, QPointF(199, 43));
    EXPECT_EQ(words.opacity, 1);
    // Closed, the pill is a bead-sized circle under the fallen bead, and the words are not seen.
    EXPECT_EQ(DripGeometry::pill(0, size, 52, 1).size, QSizeF(56, 56));
    EXPECT_EQ(DripGeometry::pill(0, size, 52, 1).centre.x(), 52);
    EXPECT_EQ(DripGeometry::words(0.5, size, 52, 1).opacity, 0);
}

TEST(StatusIcon, ProgressChangesTheIconOnlyEveryHalfPercent)
{
    const Language::Binding polish{Language::pl};
    // Progress is cut down to whole steps of 1/200: 0.101 gives 20.2 and 0.1049 gives 20.98, both
    // step 20, while 0.105 reaches 21. Values above 1 stop at 200.
    EXPECT_EQ(IconState::receiving(0.101), IconState::receiving(0.1049));
    EXPECT_EQ(IconState::receiving(0.101).steps, 20);
    EXPECT_NE(IconState::receiving(0.1), IconState::receiving(0.105));
    EXPECT_EQ(IconState::receiving(7).steps, 200);
    EXPECT_EQ(StatusIcon::description(IconState::receiving(0.101)), "Plivok odbiera, 10 procent");
    EXPECT_EQ(StatusIcon::description({IconState::Look::offer}), "Plivok: upuść tutaj, żeby wysłać");

    // The looks differ where they should: the front card's solid area tells them apart.
    const auto ink = [](const IconState& state) {
        // Counts the nearly opaque pixels only, so that soft edges and faint areas do not blur the
        // comparison.
        const auto image = StatusIcon::image(state, Qt::black, 2);
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qAlpha(image.pixel(x, y)) > 200;
        return dark;
    };
    const int idle = ink({IconState::Look::idle});
    EXPECT_GT(idle, 200);
    EXPECT_NEAR(ink({IconState::Look::active}), idle, idle / 10.0); // the same cards, upside down
    EXPECT_LT(ink({IconState::Look::offer}), idle / 2);             // an outline
    EXPECT_LT(ink(IconState::receiving(0.25)), ink(IconState::receiving(0.75)));
}

TEST(ClipboardBatch, OneThrowPilesUpAndAnythingElseStartsOver)
{
    // An item joins the batch only when its index is exactly one more than the last. A missing,
    // repeated or skipped index starts a new batch of one: 0, 1, 1 gives sizes 1, 2, 1.
    const std::vector<std::pair<std::vector<std::optional<std::int64_t>>, std::vector<std::size_t>>> cases = {
        {{0, 1, 2, 0}, {1, 2, 3, 1}},
        {{std::nullopt, 1, 2}, {1, 1, 2}},
        {{0, 1, 1}, {1, 2, 1}},
        {{0, 2}, {1, 1}},
    };
    for (const auto& [indices, sizes] : cases) {
        ClipboardBatch<int> batch;
        std::vector<std::size_t> got;
        for (const auto& index : indices)
            got.push_back(batch.add(int(got.size()), index).size());
        EXPECT_EQ(got, sizes);
    }
}

TEST(PasteChoice, PicturesWinThenTextThenTheFirstFile)
{
    const auto file = [](const char* type) { return std::optional{PasteChoice::file(type)}; };
    // A picture is taken even when text is listed before it, and audio listed ahead of text is
    // taken as a file. The file manager's own x-special type is passed over, so alone it gives no
    // choice at all.
    const std::pair<QStringList, std::optional<PasteChoice>> cases[] = {
        {{"text/plain", "image/png"}, file("image/png")},
        {{"text/uri-list"}, PasteChoice::text()},
        {{"x-special/gnome-copied-files"}, std::nullopt},
        {{"x-special/gnome-copied-files", "application/pdf"}, file("application/pdf")},
        {{"text/html"}, PasteChoice::text()},
        {{"application/octet-stream"}, file("application/octet-stream")},
        {{"audio/mpeg", "text/plain"}, file("audio/mpeg")},
        {{}, std::nullopt},
    };
    for (const auto& [types, choice] : cases)
        EXPECT_EQ(PasteChoice::pick(types), choice) << types.join(' ').toStdString();
}

TEST(PasteChoice, NamesFilesSafelyWithTheirExtension)
{
    const Language::Binding polish{Language::pl};
    // Separators become dashes and outer spaces go. An extension that does not fit the type is
    // kept and the right one added after it, as in raport.txt.pdf; octet-stream adds none. Without
    // a suggested name the word for the kind is used.
    const std::tuple<std::optional<QString>, QString, QString> cases[] = {
        {std::nullopt, "image/png", "Obraz.png"},         {"a/b:c", "text/plain", "a-b-c.txt"},
        {"raport.pdf", "application/pdf", "raport.pdf"},  {"raport.txt", "application/pdf", "raport.txt.pdf"},
        {"  dane  ", "application/octet-stream", "dane"},
    };
    for (const auto& [suggested, type, name] : cases)
        EXPECT_EQ(PasteChoice::fileName(suggested, type), name) << type.toStdString();
    EXPECT_EQ(PasteChoice::kindWord("audio/ogg"), "Dźwięk");
    EXPECT_EQ(PasteChoice::kindWord("application/pdf"), "Plik");
    // The newer binding takes over while the Polish one is still in scope, so the same call now
    // answers in English.
    const Language::Binding english{Language::en};
    EXPECT_EQ(PasteChoice::kindWord("video/mp4"), "Video");
    EXPECT_EQ(PasteChoice::itemKind("image/heic"), ItemKind::photo);
}
