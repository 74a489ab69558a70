/*
 * Checks how shared items are named and typed: output paths get a fresh name but keep the
 * extension, and a type is looked up from extensions alone, since no test here creates a file.
 */
#include "kit/media/MediaNames.h"
#include "kit/media/FileType.h"
#include "kit/media/ShareType.h"

#include <gtest/gtest.h>

using namespace plivok;
using namespace Qt::StringLiterals;

TEST(MediaNames, OutputNamesAreFreshAndKeepTheExtension)
{
    const std::filesystem::path folder = "/work";
    const auto heic = MediaNames::outputPath(u"IMG_1.HEIC"_s, folder);
    EXPECT_EQ(heic.parent_path(), folder);
    EXPECT_EQ(heic.extension(), ".HEIC");
    EXPECT_EQ(heic.stem().string().size(), 36u);
    // A name without an extension gets none: the whole file name is the 36 characters, with no
    // trailing dot.
    EXPECT_EQ(MediaNames::outputPath(u"README"_s, folder).filename().string().size(), 36u);
    EXPECT_NE(MediaNames::outputPath(u"a.jpg"_s, folder), MediaNames::outputPath(u"a.jpg"_s, folder));

    // Only what follows the last dot is replaced, so "a.b.c" becomes "a.b.jpg"; a leading dot
    // starts the name, so ".profile" gains an extension instead of losing its text.
    const std::pair<QString, QString> replaced[] = {
        {u"IMG_1.HEIC"_s, u"IMG_1.jpg"_s},
        {u"scan"_s, u"scan.jpg"_s},
        {u".profile"_s, u".profile.jpg"_s},
        {u"a.b.c"_s, u"a.b.jpg"_s},
    };
    for (const auto& [name, expected] : replaced)
        EXPECT_EQ(MediaNames::replacingExtension(name, u"jpg"_s), expected) << name.toStdString();
}

TEST(FileType, ComesFromOurOwnTable)
{
    struct Case {
        QString name;
        const char* file;
        std::string_view type;
    };
    // The item's name is tried first, in either case; the path's extension decides only when the
    // name has none ("notes") or an unknown one ("song.unknownext" gives FLAC from "x.flac").
    const Case cases[] = {
        {u"photo.jpg"_s, "x", types::jpeg},
        {u"photo.JPEG"_s, "x", types::jpeg},
        {u"notes"_s, "x.pdf", "com.adobe.pdf"},
        {u"clip.MOV"_s, "x", types::quickTime},
        {u"song.unknownext"_s, "x.flac", types::flac},
        {u"raw.dng"_s, "x", "com.adobe.raw-image"},
    };
    for (const auto& c : cases) {
        const FileType* type = contentType(ShareSource{c.file, c.name, ItemKind::file});
        ASSERT_TRUE(type) << c.name.toStdString();
        EXPECT_EQ(type->id, c.type) << c.name.toStdString();
    }
    // With no extension in either place the result is null, so callers must check it.
    EXPECT_EQ((contentType(ShareSource{"x", u"none"_s, ItemKind::file})), nullptr);
    EXPECT_TRUE(FileType::forId(types::heic)->conformsTo(types::image));
    EXPECT_TRUE(FileType::forId("com.adobe.raw-image")->conformsTo(types::rawImage));
    EXPECT_TRUE(FileType::forId("com.apple.m4v-video")->conformsTo(types::movie));
    EXPECT_FALSE(FileType::forId(types::mp3)->conformsTo(types::movie));
    EXPECT_EQ(FileType::forExtension(QStringView(u"wav"))->mime, std::string_view("audio/vnd.wave"));
}
