/*
 * Checks how a batch of arrivals is sorted into the files, texts and single picture that go to the
 * clipboard, using a table of batches run through contentFor().
 */
#include "app/statusbar/ClipboardWriter.h"

#include <gtest/gtest.h>

using namespace plivok;
namespace fs = std::filesystem;

namespace {

Arrival of(ItemKind kind, std::optional<fs::path> url, std::optional<QString> text = std::nullopt)
{
    return {QUuid::createUuid(), QStringLiteral("x"), kind, std::move(url), std::move(text), {}};
}

} // namespace

TEST(ClipboardWriter, ABatchBecomesOneListOfFilesAndOneText)
{
    struct Case {
        const char* what;
        std::vector<Arrival> arrivals;
        std::vector<fs::path> files;
        QStringList texts;
        std::optional<fs::path> image;
    };
    const Case cases[] = {
        {"a text without text", {of(ItemKind::text, std::nullopt)}, {}, {""}, std::nullopt},
        {"a photo alone pastes as a picture too", {of(ItemKind::photo, "/d/a.jpg")}, {"/d/a.jpg"}, {}, "/d/a.jpg"},
        {"a video offers only its file", {of(ItemKind::video, "/d/b.mov")}, {"/d/b.mov"}, {}, std::nullopt},
        {"a text, a photo and a file",
         {of(ItemKind::text, std::nullopt, "hej"), of(ItemKind::photo, "/d/a.jpg"), of(ItemKind::file, "/d/c.pdf")},
         {"/d/a.jpg", "/d/c.pdf"},
         {"hej"},
         std::nullopt},
    };
    // A picture is offered only for a photo on its own: the mixed batch holds the same photo yet
    // expects no image, just its path among the files, in order of arrival. A text arrival without
    // text still counts, as one empty string.
    for (const auto& [what, arrivals, files, texts, image] : cases) {
        const auto content = ClipboardWriter::contentFor(arrivals);
        EXPECT_EQ(content.files, files) << what;
        EXPECT_EQ(content.texts, texts) << what;
        EXPECT_EQ(content.image, image) << what;
        EXPECT_FALSE(content.concealed) << what;
    }
}
